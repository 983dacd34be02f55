// The item-level transaction logs: what each log asks the loopback backend for as the home's controls change, the
// cells of each log's rows, the further pages, and how fast the Sales grid builds, appends and scrolls.

#include "route/pages/invoice_view_pages.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "screen/transaction_logs/transaction_logs.h"
#include "screen/transaction_logs/transaction_logs_home_screen.h"

#include "model/model_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/invoice_buttons/invoice_open_button.h"
#include "widget/openers/screen_openers.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "model/json.h"

#include <algorithm>
#include <functional>
#include <iostream>

namespace pos::test {
namespace {

using Items = QList<QPair<QString, QString>>;

// 1 January 2020 in London (GMT).
constexpr qint64 kAllFrom = 1577836800000;

// Drives the transaction logs from both ends. Most tests open the home screen against the loopback
// backend, move its controls with choose() and then search the recorded requests; the cell rules
// are checked without a window, by turning JSON lines into models and reading one cell of the
// built row. Requests arrive asynchronously, so a test notes the count of log requests before it
// acts, then waits for a match from that position on. Without that mark an earlier request with
// the same keys could satisfy the wait.
class TransactionLogsTest : public AdminHomeTest
{
protected:
    // A line as the logs' endpoints send it: the record fixture with its invoice populated (customer, staff,
    // terminal), `changes` replacing fields of the line and `invoiceChanges` fields of its invoice.
    static Json line(const std::string &id, const Json &changes = Json(), const Json &invoiceChanges = Json())
    {
        // The order of the edits below matters: defaults first, then the invoice with its own
        // changes, then the changes to the line. Because the line's changes come last, passing
        // originalInvoice as null removes the invoice that was just built.
        Json sale = loadModelJson("sale.json");
        sale.erase("invoiceData");
        sale["_id"] = id;
        // These figures are the basis of the expected cells: 10 × 2 gives a total price of 20, and
        // a cost of 12 leaves 8, a margin of 40%.
        sale["price"] = 10;
        sale["quantitySold"] = 2;
        sale["totalCostPrice"] = 12;
        sale["categoriesData"] = Json::array({categoryJson("cat-1", "Phones"), categoryJson("cat-2", "Used")});
        Json invoice = sale["originalInvoice"];
        invoice["createdOn"] = kNow;
        invoice["customerData"] = loadModelJson("customer.json");
        invoice["staffData"] = loadModelJson("staff.json");
        invoice["terminalData"] = loadModelJson("terminal.json");
        // A default Json is null, not an object, and update() throws on null, so an omitted
        // argument or a bare {} has to be skipped. update() replaces whole top-level fields and
        // does not merge nested ones.
        if (invoiceChanges.is_object())
            invoice.update(invoiceChanges);
        sale["originalInvoice"] = invoice;
        if (changes.is_object())
            sale.update(changes);
        return sale;
    }
    static QList<SaleModel> lines(const Json &list)
    {
        QList<SaleModel> read;
        for (const Json &item : list)
            read.append(SaleModel::fromJson(item));
        return read;
    }
    // Each inner pair starts with a string, so the braces make a JSON object rather than an array.
    // `next` is the page the grid should ask for afterwards, not the number of the page being
    // sent.
    static Json reply(const char *key, const Json &list, int next) { return Json{{key, list}, {"page", next}}; }
    TransactionLogsHomeScreen *openHome()
    {
        auto *screen = showPage(new TransactionLogsHomeScreen(store, context));
        window->resize(1400, 800);
        return screen;
    }
    QList<RecordedRequest> logRequests() const
    {
        QList<RecordedRequest> found;
        // The logs' paths carry /v2/, as in /sales/v2/s1 or /purchase/return/v2/s1. Other traffic,
        // such as /invoice/return/detail/77, is left out, so counts and positions taken from this
        // list refer to log requests alone.
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path.contains(QLatin1String("/v2/")))
                found.append(request);
        }
        return found;
    }
    // The last request of a log; an empty one before any.
    RecordedRequest lastLog() const
    {
        const QList<RecordedRequest> all = logRequests();
        return all.isEmpty() ? RecordedRequest() : all.last();
    }
    // Whether a log request from the `from`th on went to `path` with exactly `items`.
    bool sent(qsizetype from, const QString &path, const Items &items) const
    {
        const QList<RecordedRequest> all = logRequests();
        // The search covers a range instead of the last request, because one change of a control
        // may be followed by further requests. Comparing the item lists also compares their order,
        // so a key that is sent in another place fails the match.
        for (qsizetype i = from; i < all.size(); ++i) {
            if (all.at(i).path == path && all.at(i).queryItems() == items)
                return true;
        }
        return false;
    }
    // The first log request from the `from`th on that `matches`; an empty one when none does.
    RecordedRequest sentWhere(qsizetype from, const std::function<bool(const RecordedRequest &)> &matches) const
    {
        const QList<RecordedRequest> all = logRequests();
        // Callers recognise "not found" by the empty path of the returned request. The first match
        // wins, so a later request with the same property does not change the result.
        for (qsizetype i = from; i < all.size(); ++i) {
            if (matches(all.at(i)))
                return all.at(i);
        }
        return RecordedRequest();
    }
    static void choose(QComboBox *box, const QVariant &value)
    {
        // The lookup goes by the item's data, not its label: "inStore" is found although the box
        // shows "In Store". A missing value fails the test here, but the assertion leaves just
        // this helper and the caller carries on.
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value.toString().toStdString();
        box->setCurrentIndex(index);
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal
        // is raised by hand to imitate a pick from the list. It is emitted even when the index was
        // already current.
        emit box->activated(index);
    }
    static QStringList row(TransactionLogKind kind, const TransactionLogFilters &filters, const Json &item)
    {
        return TransactionLogsDataGridSource::buildPaginatedDataGridRows(kind, filters, lines(Json::array({item})))
            .first()
            .cells;
    }
    static QString cell(TransactionLogKind kind, const TransactionLogFilters &filters, const Json &item,
                        const QString &key)
    {
        // Cells carry no keys of their own, so the column's position in gridColumns is used as the
        // index into the row. This holds as long as the row builder fills cells in the same order
        // as the columns are declared.
        const QList<GridColumn> columns = TransactionLogsDataGridSource::gridColumns(kind);
        const auto found =
            std::find_if(columns.begin(), columns.end(), [&](const GridColumn &c) { return c.key == key; });
        // A misspelt or removed key yields this marker text, which shows up in the failed
        // comparison instead of reading past the end of the row.
        if (found == columns.end())
            return QStringLiteral("<no column>");
        return row(kind, filters, item).at(int(found - columns.begin()));
    }
};

TEST_F(TransactionLogsTest, EachLogAsksItsEndpointWithItsKeysInOrder)
{
    // One reply serves every endpoint in this test, since it holds an empty list under each of the
    // four list keys. The test is about the questions asked, not the rows shown.
    apiServer.setDefaultReply(result(Json{{"sales", Json::array()},
                                          {"salesReturns", Json::array()},
                                          {"purchases", Json::array()},
                                          {"purchaseReturns", Json::array()},
                                          {"page", 1}}));
    TransactionLogsHomeScreen *home = openHome();
    ASSERT_TRUE(waitUntil([&] { return logRequests().size() == 1; }));
    // On first opening: Sales, Product, no text, the whole history to the moment of opening, no filters.
    const QString from = QString::number(kAllFrom);
    // The upper bound equals the test clock exactly, so "the whole history" ends at the current
    // moment and not at the end of the day.
    const QString now = QString::number(kNow);
    EXPECT_EQ(lastLog().path, "/sales/v2/s1");
    EXPECT_EQ(logRequests().last().queryItems(), (Items{{"page", "0"},
                                                        {"job", "false"},
                                                        {"searchField", "product"},
                                                        {"from", from},
                                                        {"to", now},
                                                        {"query", ""},
                                                        {"buyBack", "false"},
                                                        {"customer", ""},
                                                        {"supplier", ""},
                                                        {"staff", ""},
                                                        {"terminal", ""},
                                                        {"location", ""},
                                                        {"channel", ""}}));
    // The request is recorded before its reply has been handled, so the empty text is read after
    // loading has ended.
    ASSERT_TRUE(waitUntil([&] { return !home->shownLog()->isLoading(); }));
    EXPECT_EQ(shownText(home->shownLog(), "gridEmptyText"), "No data present for selected duration !");

    // Location goes before channel because a change of location can send the channel back to All,
    // as "online" does in the next test. Both choices then stay in place while the log type
    // changes below.
    choose(home->locationBox(), "inStore");
    choose(home->channelBox(), "klarna");
    struct Case
    {
        int logType;
        const char *path;
        Items items;
    };
    // The cases run in sequence on one home, so they also prove that the chosen location and
    // channel are carried from log to log: Service and Sales Return send them, while the purchase
    // endpoints have no such keys at all.
    const Case cases[] = {
        {TransactionLogsHomeScreen::service,
         "/sales/v2/s1",
         {{"page", "0"},
          {"job", "true"},
          {"searchField", "product"},
          {"from", from},
          {"to", now},
          {"query", ""},
          {"buyBack", "false"},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""},
          {"location", "inStore"},
          {"channel", "klarna"}}},
        {TransactionLogsHomeScreen::salesReturn,
         "/sales/return/v2/s1",
         {{"page", "0"},
          {"searchField", "product"},
          {"from", from},
          {"to", now},
          {"query", ""},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""},
          {"location", "inStore"},
          {"channel", "klarna"}}},
        // The buybacks collected ignore the sales location and channel.
        {TransactionLogsHomeScreen::saleBack,
         "/sales/v2/s1",
         {{"page", "0"},
          {"job", "false"},
          {"searchField", "product"},
          {"from", from},
          {"to", now},
          {"query", ""},
          {"buyBack", "true"},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""},
          {"location", ""},
          {"channel", ""}}},
        {TransactionLogsHomeScreen::purchase,
         "/purchase/v2/s1",
         {{"page", "0"},
          {"buyBackCancelled", "false"},
          {"buyBackExpiringIn", ""},
          {"buyBackActive", "false"},
          {"buyBackExpired", "false"},
          {"buyBackExpiring", "false"},
          {"searchField", "product"},
          {"from", from},
          {"to", now},
          {"query", ""},
          {"buyBack", "false"},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""}}},
        {TransactionLogsHomeScreen::purchaseReturn,
         "/purchase/return/v2/s1",
         {{"page", "0"},
          {"searchField", "product"},
          {"from", from},
          {"to", now},
          {"query", ""},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""}}},
    };
    for (const Case &c : cases) {
        // The log type is part of the trace because Service and the collected buybacks share the
        // path /sales/v2/s1 and differ in their job and buyBack values.
        SCOPED_TRACE(c.path + std::to_string(c.logType));
        // The mark is taken before the choice, otherwise a fast request could fall in front of it
        // and never be found.
        const qsizetype before = logRequests().size();
        choose(home->logBox(), c.logType);
        EXPECT_TRUE(waitUntil([&] { return sent(before, c.path, c.items); }))
            << lastLog().path.toStdString() << "?" << lastLog().query.toStdString();
    }

    // Each buyback view sends its flags; the three without period controls cover the whole history whatever
    // period was chosen.
    choose(home->presetBox(), 0);
    // The log shown now is Purchase Return, the last of the cases, whose period started at the
    // whole-history date. A different start is therefore the sign that the preset has taken
    // effect.
    ASSERT_TRUE(waitUntil([&] { return queryValue(lastLog(), "from") != from; }));
    const QString today = queryValue(lastLog(), "from");
    // The test clock stands at 15:07, which is 15 × 60 + 7 = 907 minutes or 54,420,000 ms after
    // midnight.
    EXPECT_EQ(today.toLongLong(), kNow - (15 * 60 + 7) * 60 * 1000) << "midnight today";
    // `dated` marks the views that keep the period controls. It decides both which period the
    // request must carry and whether the controls are shown.
    struct Flags
    {
        int logType;
        const char *cancelled, *expiringIn, *active, *expired, *expiring;
        bool dated;
    };
    // The three undated views are expected to ask from the whole-history start up to the clock,
    // although the preset still stands at today. The dated ones before and after them show that
    // the preset survives the detour.
    const Flags flags[] = {
        {TransactionLogsHomeScreen::allBuyBack, "false", "", "false", "false", "false", true},
        {TransactionLogsHomeScreen::activeBuyBack, "false", "", "true", "false", "false", false},
        {TransactionLogsHomeScreen::buyBackExpiring, "false", "5", "false", "false", "true", false},
        {TransactionLogsHomeScreen::buyBackExpired, "false", "", "false", "true", "false", false},
        {TransactionLogsHomeScreen::buyBackCancelled, "true", "", "false", "false", "false", true},
    };
    for (const Flags &f : flags) {
        SCOPED_TRACE(f.logType);
        const qsizetype before = logRequests().size();
        choose(home->logBox(), f.logType);
        // The end of a dated period is inclusive: midnight plus 86,400,000 ms, less one, is the
        // last millisecond of the same day. All five views send buyBack as true, in contrast to
        // the plain Purchase log.
        const Items items{{"page", "0"},
                          {"buyBackCancelled", f.cancelled},
                          {"buyBackExpiringIn", f.expiringIn},
                          {"buyBackActive", f.active},
                          {"buyBackExpired", f.expired},
                          {"buyBackExpiring", f.expiring},
                          {"searchField", "product"},
                          {"from", f.dated ? today : from},
                          {"to", f.dated ? QString::number(today.toLongLong() + 86400000 - 1) : now},
                          {"query", ""},
                          {"buyBack", "true"},
                          {"customer", ""},
                          {"supplier", ""},
                          {"staff", ""},
                          {"terminal", ""}};
        EXPECT_TRUE(waitUntil([&] { return sent(before, "/purchase/v2/s1", items); })) << lastLog().query.toStdString();
        EXPECT_EQ(home->showsDateControls(), f.dated);
    }
}

TEST_F(TransactionLogsTest, TheControlsResetWhatTheyMustAndTheSalesLogsDropTheSupplier)
{
    apiServer.setDefaultReply(result(Json{{"sales", Json::array()}, {"purchases", Json::array()}, {"page", 1}}));
    // Opening the home starts the Sales log, which has both the location and the channel boxes the
    // next steps use.
    TransactionLogsHomeScreen *home = openHome();
    // "online" sends the channel back to All and offers All and the nine online channels.
    choose(home->channelBox(), "klarna");
    EXPECT_EQ(home->channel(), "klarna");
    choose(home->locationBox(), "online");
    EXPECT_EQ(home->channel(), "All");
    // The labels are read from the box itself, so this checks what the user is offered after the
    // change of location, including the order.
    QStringList offered;
    for (int i = 0; i < home->channelBox()->count(); ++i)
        offered.append(home->channelBox()->itemText(i));
    EXPECT_EQ(offered, (QStringList{"All", "Direct", "Amazon", "Shopify", "Ebay", "Onbuy", "Woocommerce", "Facebook",
                                    "Instagram", "Tiktok"}));
    // Without a location filter the full set of 13 applies, against ten entries for "online", with
    // All counted in both.
    EXPECT_EQ(TransactionLogsHomeScreen::channelsFor("All").size(), 13);
    EXPECT_EQ(home->locationBox()->itemText(1), "In Store");

    // Another search field clears the text and every party.
    TerminalModel terminal;
    terminal.id = QStringLiteral("t9");
    terminal.name = QStringLiteral("Back Till");
    CustomerModel customer;
    customer.id = QStringLiteral("c9");
    customer.name = QStringLiteral("Ann");
    // The parties are set before typing, so that the request for the full text must carry all
    // three filters together.
    home->setTerminal(terminal);
    home->setCustomer(customer);
    QTest::keyClicks(home->searchBox(), "phone");
    // Typing may cause requests for parts of the word. Looking for one with the complete text
    // keeps the test independent of how many are sent on the way.
    const auto queried = [&](const RecordedRequest &r) { return queryValue(r, "query") == "phone"; };
    ASSERT_TRUE(waitUntil([&] { return !sentWhere(0, queried).path.isEmpty(); }));
    EXPECT_EQ(queryValue(sentWhere(0, queried), "terminal"), "t9");
    EXPECT_EQ(queryValue(sentWhere(0, queried), "customer"), "c9");
    // Gives queued updates of the filter row a turn before its widgets are looked up.
    QApplication::processEvents();
    // A chosen terminal is shown as a chip, and an unset one as the selectTerminal button. The
    // check after the reset looks for that button, so the pair covers both states of the row.
    EXPECT_NE(home->filterRow()->findChild<QWidget *>("selectTerminalChip"), nullptr);
    // Requests from here on belong to the change of search field. The earlier ones still carry the
    // text and parties and must not be considered.
    qsizetype before = logRequests().size();
    choose(home->searchFieldBox(), "invoice");
    const auto byInvoice = [&](const RecordedRequest &r) { return queryValue(r, "searchField") == "invoice"; };
    ASSERT_TRUE(waitUntil([&] { return !sentWhere(before, byInvoice).path.isEmpty(); }));
    EXPECT_EQ(home->searchBox()->text(), "");
    EXPECT_EQ(queryValue(sentWhere(before, byInvoice), "query"), "");
    EXPECT_EQ(queryValue(sentWhere(before, byInvoice), "terminal"), "");
    EXPECT_EQ(queryValue(sentWhere(before, byInvoice), "customer"), "");
    QApplication::processEvents();
    EXPECT_NE(home->filterRow()->findChild<QPushButton *>("selectTerminal"), nullptr);

    // A supplier chosen on the Purchase log does not narrow the Sales log, which cannot show it.
    choose(home->logBox(), TransactionLogsHomeScreen::purchase);
    SupplierModel supplier;
    supplier.id = QStringLiteral("sup9");
    supplier.name = QStringLiteral("Parts Ltd");
    home->setSupplier(supplier);
    const auto bySupplier = [&](const RecordedRequest &r) { return queryValue(r, "supplier") == "sup9"; };
    // The first request anywhere with this supplier has to be the Purchase log's, which proves the
    // filter works there before its absence on Sales is tested.
    ASSERT_TRUE(waitUntil([&] { return sentWhere(0, bySupplier).path == "/purchase/v2/s1"; }));
    before = logRequests().size();
    choose(home->logBox(), TransactionLogsHomeScreen::sales);
    const auto sales = [&](const RecordedRequest &r) { return r.path == "/sales/v2/s1"; };
    ASSERT_TRUE(waitUntil([&] { return !sentWhere(before, sales).path.isEmpty(); }));
    EXPECT_EQ(queryValue(sentWhere(before, sales), "supplier"), "");
    // The choice itself is gone, not merely left out of the request, so returning to a purchase
    // log would start without a supplier.
    EXPECT_FALSE(home->supplier().has_value());
    EXPECT_EQ(home->filterRow()->findChild<QPushButton *>("selectSupplier"), nullptr);
}

TEST_F(TransactionLogsTest, EachLogsCellsFollowItsRules)
{
    // The variants below are copies of this object, so the store has to be set before they are
    // made.
    TransactionLogFilters filters;
    filters.store = store; // "£", 2 decimals, suffix "HS"
    const auto k = [](TransactionLogKind kind) { return kind; };
    using K = TransactionLogKind;
    // A null customer on an existing invoice means a guest sale. That differs from a line with no
    // invoice at all, whose customer cell is a dash.
    const Json guest = line("g", {}, {{"customerData", nullptr}});
    const Json noOld = line("o", {{"oldBarcode", ""}});
    // Each case carries its own filters because a cell may depend on them: the store's decimals
    // shape prices, and the expired flag changes which serials are listed.
    struct Case
    {
        const char *name;
        K kind;
        Json item;
        const char *key;
        QString expected;
        TransactionLogFilters filters;
    };
    // With this flag the serial column lists what is still pledged instead of what was bought: "B"
    // rather than "A, B, C" for the pledged line.
    TransactionLogFilters expired = filters;
    expired.buyBack.buyBackExpired = true;
    TransactionLogFilters noDecimals = filters;
    noDecimals.store.decimal = 0;
    TransactionLogFilters threeDecimals = filters;
    threeDecimals.store.decimal = 3;
    // Three serials were bought, two were cancelled and one remains, so the bought, in-buyback and
    // cancelled columns must read 3, 1 and 2. The null expiry has to give empty date and time
    // cells, not a date from a zero timestamp.
    const Json pledged = line("b", {{"buyBackSerialNumberSold", Json::array({"A", "B", "C"})},
                                    {"buyBackSerialNumberRemaining", Json::array({"B"})},
                                    {"buyBackSerialNumberCancelled", Json::array({"A", "C"})},
                                    {"buyBackQuantitySold", 3},
                                    {"costPrice", 4},
                                    {"buyBackExpireOn", nullptr}});
    // Margins are relative to the selling total: a cost of 25 against 20 gives -5 / 20, or
    // -25.00%, and a price of zero shows a dash because there is nothing to divide by. Returns
    // count the returned quantity, so one of two at £10 totals £10.00. For a pledge without
    // serials the in-buyback figure is 0, so it is not bought less cancelled, which would be 3.
    // Fractional quantities get two decimals and whole ones none.
    const Case cases[] = {
        {"date", K::sales, line("d"), "date", "05 January 2024", filters},
        {"time", K::sales, line("d"), "time", "03:07 PM", filters},
        {"invoice", K::sales, line("d"), "invoice", "1042", filters},
        {"no job", K::sales, line("d"), "job", "-", filters},
        {"job", K::service, line("j", {}, {{"jobData", loadModelJson("job.json")}}), "job", "1042", filters},
        {"guest", K::sales, guest, "customer", "Guest Customer", filters},
        {"categories", K::sales, line("d"), "categories", "Phones, Used", filters},
        {"serials", K::sales, line("d"), "imei/sn", "SN-1, SN-2", filters},
        {"old barcode", K::sales, line("d"), "sku", "HS42 (OLD-42)", filters},
        {"no old barcode", K::sales, noOld, "sku", "HS42", filters},
        {"sale back sku", K::saleBack, line("d"), "sku", "HS42", filters},
        {"half", K::sales, line("h", {{"quantitySold", 0.5}}), "quantity", "0.50", filters},
        {"one", K::sales, line("h", {{"quantitySold", 1}}), "quantity", "1", filters},
        {"margin", K::sales, line("d"), "profitMargin", "40.00%", filters},
        {"loss", K::sales, line("l", {{"totalCostPrice", 25}}), "profitMargin", "-25.00%", filters},
        {"free", K::service, line("f", {{"price", 0}}), "profitMargin", "-", filters},
        {"total price", K::sales, line("d"), "totalPrice", "£20.00", filters},
        {"no decimals", K::sales, line("d"), "totalPrice", "£20", noDecimals},
        {"three decimals", K::sales, line("d"), "price", "£10.000", threeDecimals},
        {"returned", K::salesReturn, line("r", {{"quantityReturned", 1}}), "quantity", "1", filters},
        {"returned total", K::salesReturn, line("r", {{"quantityReturned", 1}}), "totalPrice", "£10.00", filters},
        {"return without document", K::salesReturn, line("r"), "invoiceReturn", "-", filters},
        {"staff", K::sales, line("d"), "staff", "JANE DOE", filters},
        {"no terminal", K::sales, line("t", {}, {{"terminalData", nullptr}}), "terminal", "-", filters},
        {"no invoice", K::sales, line("n", {{"originalInvoice", nullptr}}), "customer", "-", filters},
        {"reconciliation", K::purchase, line("p", {{"isReconciliationItem", true}}), "action", "Reconciliation",
         filters},
        {"purchase", K::purchase, line("p", {{"isReconciliationItem", false}}), "action", "Purchase", filters},
        {"purchase total", K::purchase, line("p", {{"totalCostPrice", 12.5}}), "totalPrice", "£12.50", filters},
        {"bought from a customer", K::purchase, line("p"), "supplier", "-", filters},
        {"bought from a supplier", K::purchase,
         line("p", {}, {{"customerData", nullptr}, {"supplierData", loadModelJson("supplier.json")}}), "customer", "-",
         filters},
        {"return without batch", K::purchaseReturn, line("p"), "sku", "", filters},
        {"return with batch", K::purchaseReturn, line("p", {{"productBatchData", loadModelJson("product_batch.json")}}),
         "sku", "HS" + QString::number(loadModelJson("product_batch.json")["batchId"].get<qint64>()), filters},
        {"pledged serials", K::buyBack, pledged, "imei/sn", "A, B, C", filters},
        {"still pledged serials", K::buyBack, pledged, "imei/sn", "B", expired},
        {"bought", K::buyBack, pledged, "quantityBought", "3", filters},
        {"in buyback", K::buyBack, pledged, "quantityBuyBack", "1", filters},
        {"cancelled", K::buyBack, pledged, "quantityCancelled", "2", filters},
        {"without serials", K::buyBack,
         line("s", {{"buyBackQuantitySold", 3},
                    {"buyBackSerialNumberRemaining", Json::array()},
                    {"buyBackSerialNumberCancelled", Json::array()}}),
         "quantityBuyBack", "0", filters},
        {"no expiry date", K::buyBack, pledged, "buyBackExpireDate", "", filters},
        {"no expiry time", K::buyBack, pledged, "buyBackExpireTime", "", filters},
        {"pledge total", K::buyBack, pledged, "totalPrice", "£12.00", filters},
        {"pledge guest", K::buyBack, guest, "customer", "Guest Customer", filters},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell(k(c.kind), c.filters, c.item, QString::fromLatin1(c.key)), c.expected);
    }
    // Each log's columns.
    const std::pair<K, int> counts[] = {{K::sales, 19},    {K::service, 17},  {K::salesReturn, 15},
                                        {K::saleBack, 14}, {K::purchase, 16}, {K::purchaseReturn, 16},
                                        {K::buyBack, 18}};
    // The cases above find columns by key and would not notice an added or doubled one. These
    // totals do, so they change together with a log's column list.
    for (const auto &[kind, count] : counts)
        EXPECT_EQ(TransactionLogsDataGridSource::gridColumns(kind).size(), count) << int(kind);
}

TEST_F(TransactionLogsTest, TheGridAppendsFurtherPagesWithoutRepeatsAndAFailureKeepsTheRows)
{
    // The ids run from l0 to l29, and the second page below is built to overlap them.
    Json first = Json::array();
    for (int i = 0; i < 30; ++i)
        first.push_back(line("l" + std::to_string(i)));
    // The replies are used up in order, one per request. The second holds a line already shown
    // (l3) and a new one twice (l30), so it may add a single row; its next page jumps to 5 to tell
    // a value taken from the reply from a simple count. The third is a refusal with a message.
    apiServer.onSequence("GET", "/sales/v2/s1",
                         {result(reply("sales", first, 1)),
                          result(reply("sales", Json::array({line("l3"), line("l30"), line("l30")}), 5)),
                          ScriptedReply::json(422, R"({"result":"Try later"})")});
    TransactionLogsHomeScreen *home = openHome();
    auto *source = qobject_cast<TransactionLogsDataGridSource *>(settledSource(home->shownLog()));
    ASSERT_NE(source, nullptr);
    // Attached after the first page, the tester watches the later insertions and aborts the run if
    // the model breaks the rules of QAbstractItemModel, for example by announcing a wrong row
    // range.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source->rowCount(), 30);
    // The invoice number is the button that opens the invoice.
    PagedGridTable *table = home->shownLog()->grid()->table();
    // Button widgets are placed in the cells some time after the rows exist, hence the wait
    // instead of a direct check.
    ASSERT_TRUE(waitUntil([&] { return table->indexWidget(source->index(0, source->columnOf("invoice"))); }));
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("transaction_logs_home"));
    // Reaching the end of the scroll bar is what asks for the next page; nothing else in the test
    // triggers this second request.
    table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // 30 rows plus l30 make 31. Without the check for repeats the count would be 33.
    ASSERT_TRUE(waitUntil([&] { return source->rowCount() == 31; }));
    EXPECT_EQ(queryValue(lastLog(), "page"), "1");
    EXPECT_EQ(source->nextPage(), 5);
    // Called directly, so the failed load has finished by the time the toast and the rows are
    // examined.
    runTask(source->handleLoadMoreRows());
    EXPECT_EQ(toasts.messages().last(), "Try later");
    EXPECT_EQ(source->rowCount(), 31);
    // A failure leaves the next page where it was, so another attempt asks for page 5 again and no
    // page is skipped.
    EXPECT_EQ(source->nextPage(), 5);
    EXPECT_EQ(queryValue(lastLog(), "page"), "5");
}

TEST_F(TransactionLogsTest, TheLocationAndChannelBoxesGoWithTheHomeAlsoWhenALogWithoutThemShows)
{
    apiServer.setDefaultReply(result(Json{{"sales", Json::array()}, {"purchases", Json::array()}, {"page", 1}}));
    // This home is never handed to showPage, because the test deletes it itself.
    auto *home = new TransactionLogsHomeScreen(store, context);
    // QPointer turns null when its object is destroyed, which makes it possible to ask about the
    // boxes after the home has gone.
    QPointer<QComboBox> location = home->locationBox();
    QPointer<QComboBox> channel = home->channelBox();
    // On the Purchase log the two boxes are not displayed. They must still be destroyed with the
    // home, or each closed home would leave them behind.
    choose(home->logBox(), TransactionLogsHomeScreen::purchase);
    // isVisibleTo asks whether the box would show if the home did. Plain isVisible would be false
    // here in any case, since the home itself is not on screen.
    EXPECT_FALSE(location->isVisibleTo(home));
    delete home;
    EXPECT_TRUE(location.isNull());
    EXPECT_TRUE(channel.isNull());
}

TEST_F(TransactionLogsTest, TheReturnLogsOpenTheReturnFromItsNumber)
{
    // This line has a return document, whereas the plain "r2" next to it in the grid has none, so
    // one grid covers both the button and its absence.
    Json returned = line("r1", {{"quantityReturned", 1}, {"invoiceReturnData", loadModelJson("invoice_return.json")}});
    PageRegistry openers;
    QStringList openedReturns;
    // A label stands in for the real return page, and the opener notes the number of the document
    // it receives. That shows which return was opened without building its view.
    openers.provide(pages::salesReturnView,
                    [&](const InvoiceReturnModel &invoiceReturn, const StoreModel &) -> QWidget * {
                        openedReturns.append(QString::number(invoiceReturn.returnNumber));
                        return new QLabel(QStringLiteral("return view"));
                    });
    // Has to happen before the sources are built, as they receive the context in their
    // constructor.
    context.pages = &openers;
    for (const TransactionLogKind kind : {TransactionLogKind::salesReturn, TransactionLogKind::purchaseReturn}) {
        SCOPED_TRACE(int(kind));
        TransactionLogFilters filters;
        filters.store = store;
        auto *source =
            new TransactionLogsDataGridSource(kind, filters, lines(Json::array({returned, line("r2")})), context);
        auto *view = new PagedGridView(source);
        showPage(view);
        window->resize(1400, 800);
        PagedGridTable *table = view->table();
        const QModelIndex first = source->index(0, source->columnOf("invoiceReturn"));
        // The column may lie beyond the right edge of the window, so its cell is brought into view
        // before its widget is awaited.
        table->scrollTo(first);
        InvoiceReturnOpenButton *open = nullptr;
        // Each poll starts from the index again, since the cell widget may not exist yet. `open`
        // stays null until a widget is there and contains a cell of the expected button type.
        ASSERT_TRUE(waitUntil([&] {
            QWidget *cell = table->indexWidget(first);
            open = cell ? dynamic_cast<InvoiceReturnOpenButton *>(cell->findChild<BusyButtonCell *>()) : nullptr;
            return open != nullptr;
        }));
        EXPECT_EQ(open->button()->text(), "77");
        // A line without its return document has no button.
        QApplication::processEvents();
        EXPECT_EQ(table->indexWidget(source->index(1, source->columnOf("invoiceReturn"))), nullptr);

        // The invoice type is set to Sales for both kinds of log, so the sales return page
        // registered above is the one that opens in the purchase return pass as well.
        Json bundle = loadModelJson("posted_bundle.json");
        bundle["invoice"]["type"] = "Sales";
        bundle["invoiceReturn"] = loadModelJson("invoice_return.json");
        apiServer.on("GET", "/invoice/return/detail/77", result(bundle));
        // The list keeps the entry of the first pass, so the wait is for one more than before and
        // not for a fixed size.
        const qsizetype before = openedReturns.size();
        QTest::mouseClick(open->button(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return openedReturns.size() == before + 1; }));
        EXPECT_EQ(openedReturns.last(), "77");
    }
    // One request for each of the two logs: the click fetches the return's details every time,
    // though the number is the same.
    EXPECT_EQ(requestsTo("GET", "/invoice/return/detail/77").size(), 2);
}

// How fast these go is measured by the transaction-log benchmarks; here, that a big grid builds, appends a page and
// scrolls to its end.
TEST_F(TransactionLogsTest, TheSalesGridBuildsAppendsAndScrollsAtTenThousandRows)
{
    // Ten thousand lines as read from the backend.
    const QList<SaleModel> one = lines(Json::array({line("x")}));
    QList<SaleModel> many;
    many.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        SaleModel copy = one.first();
        // The copies need ids of their own, because lines are told apart by id when further pages
        // are appended.
        copy.id = QStringLiteral("line-%1").arg(i);
        many.append(std::move(copy));
    }
    TransactionLogFilters filters;
    filters.store = store;
    // Checks the row builder by itself first: one row for each line, none dropped or merged.
    QList<GridRow> rows =
        TransactionLogsDataGridSource::buildPaginatedDataGridRows(TransactionLogKind::sales, filters, many);
    ASSERT_EQ(rows.size(), 10000);

    // The "next-" ids cannot clash with the "line-" ones, so all 50 count as new and the total
    // must be 10,050.
    Json next = Json::array();
    for (int i = 0; i < 50; ++i)
        next.push_back(line("next-" + std::to_string(i)));
    apiServer.on("GET", "/sales/v2/s1", result(reply("sales", next, 2)));
    auto *view = new PagedGridView(new SalesTransactionLogsDataGridSource(filters, many, context));
    showPage(view);
    window->resize(1400, 800);
    QApplication::processEvents();
    PagedGridSource *source = view->source();
    bool appended = false;
    // The queued connection sets the flag in a later turn of the event loop, after the direct
    // receivers of rowsInserted have run. The view is the context object, so the connection ends
    // with it.
    QObject::connect(
        source, &QAbstractItemModel::rowsInserted, view, [&] { appended = true; }, Qt::QueuedConnection);
    // The view hands back its source as the base type. The cast is valid because the source
    // created above is a transaction log source.
    runTask(static_cast<TransactionLogsDataGridSource *>(source)->handleLoadMoreRows());
    ASSERT_TRUE(waitUntil([&] { return appended; }));
    ASSERT_EQ(source->rowCount(), 10050);

    // A scroll down the grid (three rows, as a turn of the wheel, and every tenth a jump of a whole screen) moves
    // the view each time, and the last row can be scrolled to.
    QScrollBar *bar = view->table()->verticalScrollBar();
    const int rowHeight = view->table()->rowHeight(0);
    // Of the 60 steps, 54 move three rows and six move a screen. That stays far from the end of
    // 10,050 rows, so the bar is never held at its maximum and each step must increase its value.
    for (int step = 0; step < 60; ++step) {
        const int before = bar->value();
        bar->setValue(bar->value() + (step % 10 == 9 ? view->table()->viewport()->height() : 3 * rowHeight));
        // repaint() draws at once, whereas update() could merge several steps into one paint, so
        // the rows of each position are really drawn.
        view->table()->viewport()->repaint();
        EXPECT_GT(bar->value(), before) << "step " << step;
    }
    bar->setValue(bar->maximum());
    view->table()->viewport()->repaint();
    // The row under the lowest visible pixel must be one of the appended ones, with indexes 10000
    // to 10049. rowAt gives -1 where there is no row, so an empty area at the bottom fails too.
    EXPECT_GE(view->table()->rowAt(view->table()->viewport()->height() - 1), 10000);
}

} // namespace
} // namespace pos::test
