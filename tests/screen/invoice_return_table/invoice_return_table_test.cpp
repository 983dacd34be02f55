// The invoice return table and the lists for return against the loopback backend: the pages it asks for, the rows
// it keeps (a repeated id once), the cells of each kind, the refused kind and the failed first page; the lists'
// first period and the filters each list hands the table.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/invoice_view_pages.h"
#include "screen/invoice_return_table/invoice_list_for_return.h"
#include "screen/invoice_return_table/invoice_return_table.h"
#include "support/test_pages.h"

#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/invoice_return_table/invoice_return_table_routes.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "support/till_fixture.h"
#include "util/date_presets.h"
#include "widget/controls/period_choice.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/invoice_buttons/invoice_open_button.h"
#include "widget/returns/return_button.h"
#include "widget/session/session_guard.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <ctime>

namespace pos::test {
namespace {

// Serves both as the screens' clock and as the invoices' creation time, so cell texts and period
// ends can be checked exactly.
constexpr qint64 kNow = 1709651250000; // 5 March 2024 15:07:30 UTC

// The defaults make a fully paid invoice. Both party records are removed, so a test that needs a
// customer or supplier adds it, and the fixed prices give an adjustment of 110 - 120 = -10.
Json invoiceJson(const QString &id, int number, const QString &type = QStringLiteral("Sales"), double paid = 100,
                 double balance = 0)
{
    Json invoice = loadModelJson("invoice.json");
    invoice["_id"] = id.toStdString();
    invoice["number"] = number;
    invoice["type"] = type.toStdString();
    invoice["totalPaid"] = paid;
    invoice["totalBalance"] = balance;
    invoice["totalPriceBeforeAdjustments"] = 120;
    invoice["totalPrice"] = 110;
    invoice["totalCostPrice"] = 70;
    invoice["createdOn"] = kNow;
    invoice.erase("customerData");
    invoice.erase("supplierData");
    invoice["staffData"] = loadModelJson("staff.json");
    invoice["staffData"]["name"] = "Ann Till";
    invoice["terminalData"] = loadModelJson("terminal.json");
    invoice["terminalData"]["name"] = "Front till";
    return invoice;
}

// The list is taken by value so its documents can be moved out without touching the caller's. The
// next page is whatever number the test wants the backend to name; it need not follow on from the
// last.
Json page(QList<Json> invoices, int next)
{
    Json list = Json::array();
    for (Json &invoice : invoices)
        list.push_back(std::move(invoice));
    return {{"invoices", list}, {"page", next}, {"itemsPerPage", 100}};
}

// Runs the table without a signed-in session: filters carry the store and terminal, and the
// context holds just a clock until a test adds pages or a session. Dates are formatted in local
// time, so the zone is pinned to London for the length of a test and put back afterwards.
class InvoiceReturnTableTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // Remembered apart from the value, since an unset variable must be unset again and not
        // left behind as an empty one.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        // The C library reads TZ again on this call, so it has to follow the change of the
        // variable, here and in TearDown.
        tzset();
        store = StoreModel::fromJson(loadModelJson("store.json"));
        store.id = QStringLiteral("s1");
        store.decimal = 2;
        store.currencySymbol = QStringLiteral("£");
        terminal = TerminalModel::fromJson(loadModelJson("terminal.json"));
        context.nowMs = [] { return kNow; };
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
        IsolatedTest::TearDown();
    }
    // The period runs from one millisecond after the epoch to now, wide enough for the fixture
    // invoices. Party and guest filters stay at their defaults.
    InvoiceReturnTableFilters filtersOf(InvoiceType type)
    {
        InvoiceReturnTableFilters filters;
        filters.store = store;
        filters.from = 1;
        filters.to = kNow;
        filters.invoiceType = type;
        filters.terminal = terminal;
        return filters;
    }
    // Picks out the list's own requests in the order they came, so at(0) is the first page asked
    // for. Lookups of a single invoice have another path and are not counted.
    QList<RecordedRequest> listRequests() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path == QLatin1String("/invoice/s1"))
                found.append(request);
        }
        return found;
    }
    // An absent parameter reads as the marker and one sent without a value as an empty string, a
    // difference the party filter checks depend on.
    static QString queryValue(const RecordedRequest &request, const QString &key)
    {
        for (const auto &[name, value] : request.queryItems()) {
            if (name == key)
                return value;
        }
        return QStringLiteral("<absent>");
    }

    StoreModel store;
    TerminalModel terminal;
    ScreenContext context;

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

// Follows four replies in turn: two rows, one new row among repeats, an empty page, then an error.
// Both the row count and the next page number have to come through each of them correctly.
TEST_F(InvoiceReturnTableTest, PagesComeInTurnAndARepeatedInvoiceShowsOnce)
{
    apiServer.onSequence(
        QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
        {ScriptedReply::json(200, resultReply(page({invoiceJson("i1", 1), invoiceJson("i2", 2)}, 1))),
         ScriptedReply::json(200,
                             resultReply(page({invoiceJson("i2", 2), invoiceJson("i3", 3), invoiceJson("i3", 3)}, 7))),
         ScriptedReply::json(200, resultReply(page({}, 9))), ScriptedReply::json(422, R"({"result":"Backend down"})")});
    InvoiceReturnTable table(context);
    table.resize(1200, 500);
    table.build(filtersOf(InvoiceType::Sales));
    ASSERT_TRUE(waitUntil([&] { return table.dataSet() != nullptr; }));
    auto *source = table.dataSet();
    // Made once the model exists and before more rows arrive, so it checks the insert signals of
    // the later pages. In fatal mode a breach of the model contract aborts the run.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(source->rowCount(), 2);
    EXPECT_EQ(queryValue(listRequests().at(0), "page"), QStringLiteral("0"));

    runTask(source->loadMore());
    EXPECT_EQ(queryValue(listRequests().at(1), "page"), QStringLiteral("1"));
    // The second page brings i2, i3 and i3. With i2 already held and i3 taken once, the count goes
    // from 2 to 3.
    EXPECT_EQ(source->rowCount(), 3) << "i2 of the first page and the second i3 are dropped";
    // The number is taken from the reply: page 1 was asked for and the reply named 7, so 7 is next
    // and not 2.
    EXPECT_EQ(source->nextPage(), 7);
    runTask(source->loadMore());
    EXPECT_EQ(queryValue(listRequests().at(2), "page"), QStringLiteral("7"));
    EXPECT_EQ(source->nextPage(), 9) << "an empty page still names the next";
    // The fourth reply is the error. It is told in a toast and changes nothing else: the three
    // rows stay and the next page is still 9, so the same page can be asked for again.
    runTask(source->loadMore());
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Backend down")));
    EXPECT_EQ(source->rowCount(), 3);
    EXPECT_EQ(source->nextPage(), 9);
    // Copied, because the list it comes from is a temporary that ends with this statement.
    const RecordedRequest first = listRequests().at(0);
    EXPECT_EQ(queryValue(first, "type"), QStringLiteral("Sales"));
    EXPECT_EQ(queryValue(first, "showOnlyGuest"), QStringLiteral("false"));
    EXPECT_EQ(queryValue(first, "searchField"), QStringLiteral("number"));
}

// The record of returns under way belongs to the table and is keyed by invoice number, here 11. A
// button made later has to read its busy state from there, since the button that was pressed may
// no longer exist.
TEST_F(InvoiceReturnTableTest, ARowsReturnControlMadeAnewKnowsItsInvoiceIsInFlight)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                 ScriptedReply::json(200, resultReply(page({invoiceJson("i1", 11), invoiceJson("i2", 12)}, 1))));
    InvoiceReturnTable table(context);
    table.build(filtersOf(InvoiceType::Sales));
    ASSERT_TRUE(waitUntil([&] { return table.dataSet() != nullptr; }));
    // Asks the model for the cell's widget directly, so the table need not be shown or scrolled. A
    // null result means the cell or its button is missing.
    const auto controlOf = [&](int row) {
        QWidget *cell = table.dataSet()->cellWidget(row, QStringLiteral("return_invoice"), &table);
        return cell ? cell->findChild<ReturnButton *>() : nullptr;
    };
    ReturnButton *before = controlOf(0);
    ASSERT_NE(before, nullptr);
    // Returns true when the number was free and marks it as taken; the later call for the same
    // number returns false.
    ASSERT_TRUE(table.returnsInFlight()->begin(11)) << "the row's return is under way";
    // Deleting the enclosing widget takes the button with it, so nothing the next button knows can
    // come from this one.
    delete before->parentWidget();

    // Drawn anew (a scroll, a rebuild of the rows from the same filters): it waits, the other row's does not.
    table.build(filtersOf(InvoiceType::Sales));
    // The first build already left a data set, so a non-null one does not prove that the second
    // build is done; the loading flag has to be clear as well.
    ASSERT_TRUE(waitUntil([&] { return table.dataSet() != nullptr && !table.holder()->isLoading(); }));
    ReturnButton *after = controlOf(0);
    ReturnButton *other = controlOf(1);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(after->isBusy());
    EXPECT_FALSE(other->isBusy());
    EXPECT_FALSE(table.returnsInFlight()->begin(11)) << "a second press for it starts nothing";
    // The button in place has to hear of this itself, as no rebuild follows before the check.
    table.returnsInFlight()->end(11);
    EXPECT_FALSE(after->isBusy()) << "ready again once its return ends";
}

// A control's cell shows the control alone: its text is not drawn a second time beneath it.
TEST_F(InvoiceReturnTableTest, ACellWithItsControlInPlaceDrawsNoTextBeneathIt)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                 ScriptedReply::json(200, resultReply(page({invoiceJson("i1", 1002)}, 1))));
    InvoiceReturnTable table(context);
    table.resize(1280, 400);
    table.build(filtersOf(InvoiceType::Sales));
    table.show();
    // The rows must be loaded before columns and cells can be looked up. The cell's widget is put
    // in place separately, hence the second wait further down.
    ASSERT_TRUE(waitUntil([&] { return table.dataSet() != nullptr && !table.holder()->isLoading(); }));
    PagedGridTable *grid = table.holder()->grid()->table();
    // Columns are found by key, so the test keeps working when their order changes.
    const int invoiceColumn = table.dataSet()->columnOf(QStringLiteral("invoice"));
    const int dateColumn = table.dataSet()->columnOf(QStringLiteral("date"));
    const QModelIndex invoiceCell = table.dataSet()->index(0, invoiceColumn);
    ASSERT_TRUE(waitUntil([&] { return grid->indexWidget(invoiceCell) != nullptr; }));
    saveScreenshot(&table, "invoice_return_table_row");

    // What the grid itself paints, without its cells' widgets.
    QImage painted(grid->viewport()->size(), QImage::Format_ARGB32);
    // On a white ground, dark pixels can only come from what the grid paints.
    painted.fill(Qt::white);
    // The flags leave out DrawChildren, so the buttons lying over the cells are not rendered and
    // only the delegate's own painting is seen.
    grid->viewport()->render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const auto darkPixels = [&](const QModelIndex &index) {
        // The cell above its one-pixel row line.
        const QRect cell = grid->visualRect(index).adjusted(0, 0, 0, -2);
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            // Grey runs from 0 for black to 255 for white, so below 128 counts as text and light
            // shading does not. Both loops include their end, as QRect's bottom and right are the
            // last pixels inside.
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(painted.pixel(x, y)) < 128 ? 1 : 0;
        }
        return dark;
    };
    // Proves that the measure finds text at all; without it the zero expected of the invoice cell
    // could come from an empty picture.
    EXPECT_GT(darkPixels(table.dataSet()->index(0, dateColumn)), 0) << "a text cell is painted";
    EXPECT_EQ(darkPixels(invoiceCell), 0) << "the number is the button's alone";
}

// The button knows just the invoice number. It looks the document up, and the type in the reply
// decides the page: Sales and BuyBackPurchase have their own, while the three other kinds here
// share the purchase page.
TEST_F(InvoiceReturnTableTest, TheInvoiceNumberOpensTheDocumentsOwnPage)
{
    struct Case
    {
        const char *name;
        const char *type;
        // The object name of the page on top afterwards; empty when none opens.
        QString page;
    };
    const QList<Case> cases = {
        {"a sale", "Sales", QStringLiteral("salesPage")},
        {"a purchase", "Purchase", QStringLiteral("purchasePage")},
        {"a purchase from a customer", "PurchaseCustomer", QStringLiteral("purchasePage")},
        {"a stock transfer", "StockTransfer", QStringLiteral("purchasePage")},
        {"a buyback pledge", "BuyBackPurchase", QStringLiteral("pledgePage")},
    };
    // Filled by the sales page's factory alone, so after all five cases it should hold a single
    // entry.
    QStringList opened;
    const InvoiceViewFactory salesPage = [&opened](const InvoiceModel &invoice, const StoreModel &) {
        opened.append(QString::number(invoice.number));
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("salesPage"));
        return page;
    };
    const InvoiceViewFactory purchasePage = [](const InvoiceModel &, const StoreModel &) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("purchasePage"));
        return page;
    };
    // Plain named widgets stand in for the real document pages, so the object name on top of the
    // navigator tells which factory was called.
    providePageForTest(context, pages::salesInvoiceView, salesPage);
    providePageForTest(context, pages::purchaseInvoiceView, purchasePage);
    providePageForTest(context, pages::buyBackPurchaseView,
                       [](const InvoiceModel &, const SalesModelAPI &, const std::optional<TerminalModel> &,
                          const StoreModel &) -> QWidget * {
                           auto *page = new QWidget;
                           page->setObjectName(QStringLiteral("pledgePage"));
                           return page;
                       });
    // The button sits inside the navigator's first page. One page is therefore the resting depth,
    // and two means a document has opened.
    Navigator navigator;
    navigator.resize(800, 600);
    auto *list = new QWidget;
    navigator.pushPage(list, QStringLiteral("/list"));
    auto *button = new InvoiceOpenButton(QStringLiteral("77"), store, terminal, context, list);
    for (const Case &kind : cases) {
        SCOPED_TRACE(kind.name);
        Json bundle = loadModelJson("posted_bundle.json");
        bundle["invoice"]["number"] = 77;
        bundle["invoice"]["type"] = kind.type;
        // The path is the same in every round, so this relies on the latest script for a path
        // being the one that answers.
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/77"),
                     ScriptedReply::json(200, resultReply(bundle)));
        QTest::mouseClick(button->button(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return navigator.pages().size() == 2; }));
        EXPECT_EQ(navigator.pages().last().widget->objectName(), kind.page);
        EXPECT_FALSE(button->isBusy());
        navigator.pop();
        // Without this wait the next round could find two pages at once and check the page that is
        // still leaving.
        ASSERT_TRUE(waitUntil([&] { return navigator.pages().size() == 1; }));
    }
    EXPECT_EQ(opened, QStringList({QStringLiteral("77")})) << "the looked-up document is the page's";
    EXPECT_EQ(queryValue(apiServer.requests().first(), "store"), QStringLiteral("s1"));

    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/77"),
                 ScriptedReply::json(404, R"({"result":"Invoice not found"})"));
    // The press is run as a task and awaited to its end, as a failure opens no page whose arrival
    // could be waited for.
    runTask(button->press());
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Invoice not found")));
    EXPECT_EQ(navigator.pages().size(), 1);
    EXPECT_FALSE(button->isBusy()) << "ready again after a failure";
}

// Rows and columns are made straight from invoice documents, with no table or backend. Each kind
// picks its own columns, and a value that does not apply shows as a dash.
TEST_F(InvoiceReturnTableTest, TheCellsOfEachKind)
{
    // The three documents cover the statuses by paid and balance: 0 and 0 is Paid, 0 and 40 is Not
    // Paid, 10 and 30 is Partially Paid.
    Json walkIn = invoiceJson("i1", 1, "Sales", 0, 0);
    Json customer = invoiceJson("i2", 2, "PurchaseCustomer", 0, 40);
    customer["customerData"] = loadModelJson("customer.json");
    customer["customerData"]["name"] = "Cal Reed";
    Json partial = invoiceJson("i3", 3, "Sales", 10, 30);
    partial.erase("staffData");
    const StoreModel &s = store;
    const GridRow sale = invoice_return_table::rowFor(InvoiceModel::fromJson(walkIn), s, InvoiceType::Sales);
    const QList<GridColumn> salesColumns = invoice_return_table::columnsFor(InvoiceType::Sales);
    // A row's cells are matched to the columns by position, so both must come from the same kind.
    // The marker tells a column that does not exist from one that shows a dash.
    auto cell = [](const GridRow &row, const QList<GridColumn> &columns, const char *key) {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).key == QLatin1String(key))
                return row.cells.value(i);
        }
        return QStringLiteral("<no column>");
    };
    // The date text ends in a space, which is part of the expected value. London is on GMT in
    // early March, so 15:07 UTC reads as 03:07 PM.
    EXPECT_EQ(cell(sale, salesColumns, "date"), QStringLiteral("05 March 2024 "));
    EXPECT_EQ(cell(sale, salesColumns, "time"), QStringLiteral("03:07 PM"));
    EXPECT_EQ(cell(sale, salesColumns, "status"), QStringLiteral("Paid")) << "nothing paid, nothing owed";
    EXPECT_EQ(cell(sale, salesColumns, "customer"), QStringLiteral("Guest"));
    EXPECT_EQ(cell(sale, salesColumns, "supplier"), QStringLiteral("<no column>"));
    EXPECT_EQ(cell(sale, salesColumns, "subTotal"), QStringLiteral("£120.00"));
    // The total less the subtotal, 110 - 120. The minus sign stands after the currency symbol.
    EXPECT_EQ(cell(sale, salesColumns, "feeOrDiscount"), QStringLiteral("£-10.00"));
    EXPECT_EQ(cell(sale, salesColumns, "staff"), QStringLiteral("ANN TILL"));

    const QList<GridColumn> customerColumns = invoice_return_table::columnsFor(InvoiceType::PurchaseCustomer);
    const GridRow bought =
        invoice_return_table::rowFor(InvoiceModel::fromJson(customer), s, InvoiceType::PurchaseCustomer);
    EXPECT_EQ(cell(bought, customerColumns, "action"), QStringLiteral("Purchase Customer"));
    EXPECT_EQ(cell(bought, customerColumns, "status"), QStringLiteral("Not Paid"));
    // A purchase from a customer shows its cost of 70 and leaves the selling figures as dashes,
    // although the document holds 120 and 110.
    EXPECT_EQ(cell(bought, customerColumns, "totalCostPrice"), QStringLiteral("£70.00"));
    EXPECT_EQ(cell(bought, customerColumns, "subTotal"), QStringLiteral("-"));
    EXPECT_EQ(cell(bought, customerColumns, "totalPrice"), QStringLiteral("-"));
    EXPECT_EQ(cell(bought, customerColumns, "customer"), QStringLiteral("CAL REED"));

    const QList<GridColumn> purchaseColumns = invoice_return_table::columnsFor(InvoiceType::Purchase);
    const GridRow supplied = invoice_return_table::rowFor(InvoiceModel::fromJson(invoiceJson("i4", 4, "Purchase")), s,
                                                          InvoiceType::Purchase);
    // The document has no supplier record and shows a dash, whereas a sale without a customer
    // reads "Guest".
    EXPECT_EQ(cell(supplied, purchaseColumns, "supplier"), QStringLiteral("-"));
    EXPECT_EQ(cell(supplied, purchaseColumns, "customer"), QStringLiteral("<no column>"));

    const GridRow owing = invoice_return_table::rowFor(InvoiceModel::fromJson(partial), s, InvoiceType::Sales);
    EXPECT_EQ(cell(owing, salesColumns, "status"), QStringLiteral("Partially Paid"));
    EXPECT_EQ(cell(owing, salesColumns, "staff"), QStringLiteral("-"));
    EXPECT_EQ(invoice_return_table::actionText("BuyBackPurchase"), QStringLiteral("BuyBack Purchase"));
}

// One table is built twice: first with a kind it refuses, then with one it accepts but whose
// request fails. The second build has to work after the first was refused.
TEST_F(InvoiceReturnTableTest, ARefusedKindAsksNothingAndAFailedFirstPageSaysWhy)
{
    InvoiceReturnTable table(context);
    table.build(filtersOf(InvoiceType::SalesReturn));
    ASSERT_NE(table.unsupportedText(), nullptr);
    EXPECT_EQ(table.unsupportedText()->text(), QStringLiteral("InvoiceType.SalesReturn Not supported"));
    // Gives a request that was merely queued the chance to go out, so the empty list afterwards
    // means that none was made.
    QCoreApplication::processEvents();
    EXPECT_TRUE(listRequests().isEmpty());

    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                 ScriptedReply::json(403, R"({"result":"Store closed"})"));
    table.build(filtersOf(InvoiceType::Purchase));
    ASSERT_TRUE(waitUntil([&] { return !table.holder()->isLoading(); }));
    QStringList texts;
    for (const QLabel *label : table.findChildren<QLabel *>()) {
        // The table is never shown, so isVisible would be false for all its labels. isVisibleTo
        // asks whether a label would show if the table did, which leaves out hidden states.
        if (label->isVisibleTo(&table))
            texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Something went wrong !"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Store closed")));
}

// The four lists are made side by side against one scripted reply. Their filters are read from the
// requests they send, and the first list is then used for the period and layout checks.
TEST_F(InvoiceReturnTableTest, EachListHandsTheTableItsOwnPartyAndStartsOnThisYear)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                 ScriptedReply::json(200, resultReply(page({invoiceJson("i1", 1)}, 1))));
    CustomerModel customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    customer.id = QStringLiteral("c1");
    SupplierModel supplier = SupplierModel::fromJson(loadModelJson("supplier.json"));
    supplier.id = QStringLiteral("sup1");

    SalesInvoiceListForReturn sales(store, std::nullopt, terminal, customer, false, context);
    EXPECT_EQ(sales.rangeLabel()->text(), QStringLiteral("This Year (so far)"));
    // Local midnight depends on the zone the fixture pins; in London on 1 January it is also
    // midnight UTC.
    EXPECT_EQ(sales.filters().from, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
    EXPECT_EQ(sales.filters().to, kNow) << "up to the moment the screen opened";
    // Given the same customer as the list above, but with the guest flag set, which must keep that
    // customer out of the request.
    SalesInvoiceListForReturn guest(store, std::nullopt, terminal, customer, true, context);
    PurchaseInvoiceListForReturn suppliers(store, std::nullopt, terminal, supplier, context);
    CustomerPurchaseInvoiceListForReturn customers(store, std::nullopt, terminal, context);
    ASSERT_TRUE(waitUntil([&] { return listRequests().size() >= 4; }));
    // The lists ask at once; their requests are told apart by their kind and guest flag.
    const auto requestOf = [this](const char *type, const char *guest) {
        for (const RecordedRequest &request : listRequests()) {
            if (queryValue(request, "type") == QLatin1String(type) &&
                queryValue(request, "showOnlyGuest") == QLatin1String(guest))
                return request;
        }
        ADD_FAILURE() << "no request for " << type;
        return RecordedRequest();
    };
    EXPECT_EQ(queryValue(requestOf("Sales", "false"), "customer"), QStringLiteral("c1"));
    // The parameter is expected to be sent with no value; had it been left out, the marker would
    // come back and the check would fail.
    EXPECT_EQ(queryValue(requestOf("Sales", "true"), "customer"), QString()) << "walk-in sales only";
    EXPECT_EQ(queryValue(requestOf("Purchase", "false"), "supplier"), QStringLiteral("sup1"));
    EXPECT_EQ(queryValue(requestOf("PurchaseCustomer", "false"), "supplier"), QString());
    EXPECT_EQ(queryValue(requestOf("PurchaseCustomer", "false"), "customer"), QString())
        << "purchases from every customer";

    // "Last Year" ends a millisecond before 1 January.
    sales.period()->choose(static_cast<int>(DatePreset::lastYear));
    // With the clock in 2024 this is 1704067200000 - 1, the last millisecond of 2023, so an
    // invoice made at midnight belongs to this year alone.
    EXPECT_EQ(sales.filters().to, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() - 1);
    EXPECT_EQ(sales.rangeLabel()->text(), QStringLiteral("Last Year"));

    // The "Date" drop-down leaves the header row at the list's width limit.
    sales.resize(991, 600);
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout can be
    // judged only from here on.
    sales.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sales.dateInOwnRow());
    // One pixel decides: at 991 the date control has a row of its own, at 992 it is back in the
    // header.
    sales.resize(992, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sales.dateInOwnRow());
    sales.resize(1280, 720);
    // The picture is taken once the rows are in, so it does not show the loading state.
    ASSERT_TRUE(waitUntil([&] { return sales.table()->dataSet() != nullptr; }));
    saveScreenshot(&sales, QStringLiteral("sales_list_for_return"));
}

// Takes each route through its stages: a wait page while the session is empty, still waiting when
// store and terminal are known but a needed party is not, then the list with the filters of that
// route.
TEST_F(InvoiceReturnTableTest, EachListsRouteWaitsForItsPartyThenShowsItsList)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                 ScriptedReply::json(200, resultReply(page({invoiceJson("i1", 1)}, 1))));
    // Declared ahead of the cases because their party steps capture the session by reference and
    // act on whichever one the current round has put here.
    std::shared_ptr<MemorySessionPreferences> preferences;
    std::unique_ptr<AuthenticationProvider> session;
    struct Case
    {
        const char *name;
        QString path;
        // What the session must also hold before the list shows; nothing for the walk-in and customer purchases.
        std::function<void()> party;
        InvoiceType type;
        bool guest;
        QString customerId;
        QString supplierId;
    };
    CustomerModel customer = CustomerModel::fromJson(loadModelJson("customer.json"));
    customer.id = QStringLiteral("c1");
    SupplierModel supplier = SupplierModel::fromJson(loadModelJson("supplier.json"));
    supplier.id = QStringLiteral("sup1");
    const QList<Case> cases = {
        {"a customer's sales", paths::customerSalesList, [&] { runTask(session->setupCustomer(customer)); },
         InvoiceType::Sales, false, QStringLiteral("c1"), QString()},
        {"walk-in sales", paths::customerGuestSalesList, {}, InvoiceType::Sales, true, QString(), QString()},
        {"a supplier's purchases", paths::supplierPurchaseList, [&] { runTask(session->setupSupplier(supplier)); },
         InvoiceType::Purchase, false, QString(), QStringLiteral("sup1")},
        {"purchases from customers",
         paths::customerPurchaseList,
         {},
         InvoiceType::PurchaseCustomer,
         false,
         QString(),
         QString()},
    };
    // Every round starts with a fresh session, so a customer or supplier set in an earlier case
    // cannot let a later list through too soon.
    for (const Case &list : cases) {
        SCOPED_TRACE(list.name);
        // A session still loading: no store, no terminal, no party.
        session = memorySession(home, auth, preferences);
        context.session = session.get();
        AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
        addInvoiceReturnTableRoutes(router, context);
        // The screen is made directly and not through navigation, so the test owns it and decides
        // when it goes.
        std::unique_ptr<QWidget> made(router.makeScreen(list.path));
        auto *waiting = dynamic_cast<SessionWaitPage *>(made.get());
        ASSERT_NE(waiting, nullptr) << "the busy page while the session has no store";
        session->updateStore(store);
        session->updateTerminal(terminal);
        if (list.party) {
            // Store and terminal are already in place here, so the missing party is the one thing
            // holding the list back.
            EXPECT_EQ(waiting->screen(), nullptr) << "the list waits for its party";
            list.party();
        }
        ASSERT_TRUE(waitUntil([&] { return waiting->screen() != nullptr; }));
        // The lists share this base class, which lets one set of filter checks serve all four
        // routes.
        auto *shown = dynamic_cast<InvoiceListForReturn *>(waiting->screen());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->filters().invoiceType, list.type);
        EXPECT_EQ(shown->filters().showOnlyGuest, list.guest);
        EXPECT_EQ(shown->filters().customerId, list.customerId);
        EXPECT_EQ(shown->filters().supplierId, list.supplierId);
        // A full 50 ms pause, as the condition is never true, giving the list's first request time
        // to finish before its page is destroyed.
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
        // The page goes while its router and session still exist; the next round replaces both.
        made.reset();
    }
}

} // namespace
} // namespace pos::test
