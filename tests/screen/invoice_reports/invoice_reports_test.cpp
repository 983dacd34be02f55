// The invoice reports against the loopback backend and a loopback printer: the search fields of each type, the row
// cells and badges, the requests of the filter row, "Cancel Item", the reprint of every type's receipt and the
// number buttons' pages.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/buyback_sales_reports_pages.h"
#include "route/pages/invoice_view_pages.h"
#include "screen/invoice_reports/invoice_reports_grids.h"
#include "screen/invoice_reports/invoice_reports_screens.h"
#include "screen/invoice_reports/reprint_invoice.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/sales_model_api.h"
#include "print/purchase_receipts.h"
#include "print/sales_receipts.h"
#include "route/navigator.h"
#include "screen/invoice_reports/reports_fixture.h"
#include "support/recording_url_opener.h"
#include "support/screenshot.h"
#include "util/date_presets.h"
#include "widget/controls/invoice_search_control.h"
#include "widget/controls/period_choice.h"
#include "widget/invoice_buttons/invoice_open_button.h"

#include "widget/returns/return_button.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace pos::test::reports {
namespace {

// Finds a cell by its column key, since a row holds bare values in column order. The columns
// passed in must be the ones made for the same invoice type as the row, otherwise the index points
// at another value. A row shorter than its columns yields a default value rather than a crash.
QString cell(const GridRow &row, const QList<GridColumn> &columns, const char *key)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).key == QLatin1String(key))
            return row.cells.value(i);
    }
    // A key that is not among the columns gets a marker of its own, so a missing column can't be
    // mistaken for a blank or dashed cell in a failed comparison.
    return QStringLiteral("<no column>");
}

// The keys keep the order of the columns. Comparing the result therefore checks the layout as well
// as the set of columns, and an index found in it is valid for the column list too.
QStringList keysOf(const QList<GridColumn> &columns)
{
    QStringList keys;
    for (const GridColumn &column : columns)
        keys.append(column.key);
    return keys;
}

// Reads the given wall-clock time in the local zone of the process, so the expected values fit
// only while the tests run in the zone the report counts its days in. Without an hour and minute
// it gives midnight, the start of the day.
qint64 londonMs(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

using InvoiceReportsTest = ReportsTest;

// The table is compared as ordered lists, so moving a field in the search control fails here as
// surely as removing one. The return types differ from their plain types by "returnNumber" in
// second place, and the purchase types by "supplier" or "customer".
TEST_F(InvoiceReportsTest, EachTypeOffersItsSearchFieldsAndAnOtherFieldFallsBackToTheNumber)
{
    const struct
    {
        InvoiceType type;
        QStringList values;
    } cases[] = {
        {InvoiceType::Sales, {"number", "customer", "terminal", "staff"}},
        {InvoiceType::PurchaseCustomer, {"number", "customer", "terminal", "staff"}},
        {InvoiceType::BuyBackPurchase, {"number", "customer", "terminal", "staff"}},
        {InvoiceType::BuyBackSales, {"number", "customer", "terminal", "staff"}},
        {InvoiceType::SalesReturn, {"number", "returnNumber", "customer", "terminal", "staff"}},
        {InvoiceType::Purchase, {"number", "supplier", "terminal", "staff"}},
        {InvoiceType::PurchaseReturn, {"number", "returnNumber", "supplier", "terminal", "staff"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(enumName(c.type).toStdString());
        QStringList values;
        // Only the values are collected; the labels shown to the user are left out here, and one
        // of them is checked on its own below.
        for (const auto &[label, value] : InvoiceReportsScreens::searchFieldsFor(c.type))
            values.append(value);
        EXPECT_EQ(values, c.values);
    }
    // Index 1 is the "returnNumber" entry, as the table above has it for a sales return.
    EXPECT_EQ(InvoiceReportsScreens::searchFieldsFor(InvoiceType::SalesReturn).at(1).first,
              QStringLiteral("Invoice Return Number"));
    // A field survives a change of type only if the new type offers it. "supplier" is kept for a
    // purchase but becomes "number" for a sale, and "customer" becomes "number" for a purchase.
    EXPECT_EQ(InvoiceReportsScreens::resetSearchField(InvoiceType::Sales, "supplier"), QStringLiteral("number"));
    EXPECT_EQ(InvoiceReportsScreens::resetSearchField(InvoiceType::Purchase, "supplier"), QStringLiteral("supplier"));
    EXPECT_EQ(InvoiceReportsScreens::resetSearchField(InvoiceType::Purchase, "customer"), QStringLiteral("number"));
}

// Checks the row builders without any screen or request: models are parsed from fixture JSON,
// turned into rows for a given filter, and read back through the column list of the same type.
TEST_F(InvoiceReportsTest, RowsShowTheBadgeTheMoneyOfTheSellingSideAndADashForWhatIsMissing)
{
    InvoiceReportFilters filters;
    filters.store = store;
    // The balance decides first: zero or less reads "Paid", even when nothing was paid, as in {0,
    // 0} and {0, -5}. With something owed, the paid amount splits the rest: {0, 40} is "Not Paid"
    // and {10, 30} is "Partially Paid".
    const struct
    {
        double paid;
        double balance;
        const char *badge;
    } badges[] = {{100, 0, "Paid"}, {0, 40, "Not Paid"}, {10, 30, "Partially Paid"}, {0, 0, "Paid"}, {0, -5, "Paid"}};
    for (const auto &b : badges) {
        // Each case goes through the JSON parser rather than setting model fields, so the badge is
        // tested on what a backend reply would produce.
        const InvoiceModel invoice = InvoiceModel::fromJson(invoiceJson("i", 1, "Sales", b.paid, b.balance));
        EXPECT_EQ(invoice_reports::statusOf(invoice).text, QString::fromLatin1(b.badge)) << b.paid << " " << b.balance;
    }
    EXPECT_EQ(invoice_reports::statusOf(InvoiceModel::fromJson(invoiceJson("i", 1, "Sales", 10, 30))).background,
              QColor(0xFF, 0xF9, 0xC4));
    // Every item back: neither paid nor owed, and there is nothing left to return.
    Json allBack = invoiceJson("i", 1, "Sales", 549, 0);
    // Paid 549 with balance 0 would read "Paid" by the amounts alone, so this case shows that the
    // returned flag takes precedence over them.
    allBack["returned"] = true;
    const InvoiceModel returned = InvoiceModel::fromJson(allBack);
    EXPECT_EQ(invoice_reports::statusOf(returned).text, "Returned");
    {
        // The button is built from the same returned invoice as the badge: it changes its text and
        // is disabled, so a second return can't be started from the row.
        ReturnButton button(returned, true, context);
        EXPECT_EQ(button.button()->text(), "Returned");
        EXPECT_FALSE(button.button()->isEnabled());
        // The same amounts without the flag, to show that it is the flag and not the paid-up
        // balance that disables the button.
        ReturnButton open(InvoiceModel::fromJson(invoiceJson("i", 1, "Sales", 549, 0)), true, context);
        EXPECT_EQ(open.button()->text(), "Return");
        EXPECT_TRUE(open.button()->isEnabled());
    }

    filters.invoiceType = InvoiceType::Sales;
    // The second argument is false for the hub and true for a terminal. It decides whether the
    // action column is plain text or holds a widget, which the purchase columns below check with
    // true.
    const QList<GridColumn> salesColumns = invoice_reports::invoiceColumnsFor(InvoiceType::Sales, false);
    EXPECT_EQ(keysOf(salesColumns),
              QStringList({"date", "time", "invoice", "print", "action", "status", "totalCostPrice", "subTotal",
                           "feeOrDiscount", "totalPrice", "customer", "staff", "terminal"}));
    // The two keys are removed before parsing, so the model is built from a document that lacks
    // them altogether. The row must still be complete, with a dash in each of those cells.
    Json walkIn = invoiceJson("i1", 7, "Sales");
    walkIn.erase("staffData");
    walkIn.erase("terminalData");
    const GridRow sale = invoice_reports::invoiceRowFor(InvoiceModel::fromJson(walkIn), filters);
    // The cell lookups below go by position, so they mean something only if the row has exactly
    // one value per column. A mismatch stops the test here.
    ASSERT_EQ(sale.cells.size(), salesColumns.size());
    EXPECT_EQ(cell(sale, salesColumns, "date"), QStringLiteral("05 03 2024"));
    EXPECT_EQ(cell(sale, salesColumns, "time"), QStringLiteral("03:07 PM"));
    // The three amounts belong together: a subtotal of 120.00 and a discount of -10.00 give the
    // total of 110.00. The discount keeps its sign, placed after the pound sign.
    EXPECT_EQ(cell(sale, salesColumns, "subTotal"), QStringLiteral("£120.00"));
    EXPECT_EQ(cell(sale, salesColumns, "feeOrDiscount"), QStringLiteral("£-10.00"));
    EXPECT_EQ(cell(sale, salesColumns, "totalPrice"), QStringLiteral("£110.00"));
    EXPECT_EQ(cell(sale, salesColumns, "customer"), QStringLiteral("-"));
    EXPECT_EQ(cell(sale, salesColumns, "staff"), QStringLiteral("-")) << "a document without its staff member";
    EXPECT_EQ(cell(sale, salesColumns, "terminal"), QStringLiteral("-"));
    EXPECT_EQ(cell(sale, salesColumns, "action"), QStringLiteral("Sales")) << "no returns in the hub";

    filters.invoiceType = InvoiceType::Purchase;
    const QList<GridColumn> purchaseColumns = invoice_reports::invoiceColumnsFor(InvoiceType::Purchase, true);
    // A purchase has a cost but no selling side: the cost column carries 70.00, while the
    // subtotal, fee and total columns show dashes instead of zero amounts.
    EXPECT_EQ(cell(invoice_reports::invoiceRowFor(InvoiceModel::fromJson(invoiceJson("i2", 8, "Purchase")), filters),
                   purchaseColumns, "totalCostPrice"),
              QStringLiteral("£70.00"));
    // "supplier" is in this list for another reason than the money keys: the column exists for a
    // purchase, but this document has no supplier to show.
    for (const char *key : {"subTotal", "feeOrDiscount", "totalPrice", "supplier"})
        EXPECT_EQ(
            cell(invoice_reports::invoiceRowFor(InvoiceModel::fromJson(invoiceJson("i2", 8, "Purchase")), filters),
                 purchaseColumns, key),
            QStringLiteral("-"))
            << key;
    EXPECT_FALSE(keysOf(purchaseColumns).contains("customer"));
    // The key list has the same order as the columns, so the index found in it picks the action
    // column itself.
    EXPECT_TRUE(purchaseColumns.at(keysOf(purchaseColumns).indexOf("action")).widgetCells)
        << "the terminal's purchase report offers the return";

    filters.invoiceType = InvoiceType::BuyBackPurchase;
    // The columns are asked for with the terminal flag set, yet the action cell below is still
    // text. For a pledge the extra action is the separate "cancel" column.
    const QList<GridColumn> pledgeColumns = invoice_reports::invoiceColumnsFor(InvoiceType::BuyBackPurchase, true);
    EXPECT_TRUE(keysOf(pledgeColumns).contains("cancel"));
    EXPECT_FALSE(keysOf(pledgeColumns).contains("supplier"));
    const GridRow pledge =
        invoice_reports::invoiceRowFor(InvoiceModel::fromJson(invoiceJson("i3", 9, "BuyBackPurchase")), filters);
    EXPECT_EQ(cell(pledge, pledgeColumns, "action"), QStringLiteral("BuyBack Purchase"))
        << "no return button for pledges, even in a terminal";
    EXPECT_EQ(cell(pledge, pledgeColumns, "cancel"), QStringLiteral("Cancel Item"));
    // The type names from the documents are split into words for display, by one function for
    // invoices and another for returns.
    EXPECT_EQ(invoice_reports::invoiceActionText("PurchaseCustomer"), QStringLiteral("Purchase Customer"));
    EXPECT_EQ(invoice_reports::returnActionText("SalesReturn"), QStringLiteral("Sales Return"));

    filters.invoiceType = InvoiceType::SalesReturn;
    const QList<GridColumn> returnColumns = invoice_reports::returnColumnsFor(InvoiceType::SalesReturn);
    EXPECT_FALSE(keysOf(returnColumns).contains("supplier"));
    // The last argument leaves out the number of the invoice being returned. The return's own
    // number, 4, must still be shown, and only the invoice cell falls back to a dash.
    const GridRow orphan = invoice_reports::returnRowFor(
        InvoiceReturnModel::fromJson(returnJson("r1", 4, "SalesReturn", std::nullopt)), filters);
    EXPECT_EQ(cell(orphan, returnColumns, "invoice"), QStringLiteral("-")) << "a return naming no invoice";
    EXPECT_EQ(cell(orphan, returnColumns, "invoiceReturn"), QStringLiteral("4"));
    EXPECT_EQ(cell(orphan, returnColumns, "subTotal"), QStringLiteral("£50.00"));
}

// Follows one hub report through its changes of filter and counts the requests as it goes: one on
// opening, two after the period, four after typing two digits, five after the change of search
// field. Each wait relies on the count before it.
TEST_F(InvoiceReportsTest, TheFilterRowAsksForItsPeriodAndSearchAndStartsAgainAtEveryChange)
{
    // The same page answers each request to this path, so the checks below concern what the report
    // asks for and not what it gets back.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                 ScriptedReply::json(200, pageReply("invoices", {invoiceJson("i1", 1), invoiceJson("i2", 2)}, 1)));
    InvoiceReportsScreens report(InvoiceType::Sales, store, std::nullopt, std::nullopt, false, false, context);
    report.resize(1400, 700);
    report.show();
    // The grid has no data set until the first reply has been handled, so nothing may touch it
    // before this wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return report.invoiceGrid()->dataSet() != nullptr; }));
    // From here on the tester checks this data set against the rules of Qt's item models whenever
    // it signals a change. In fatal mode a broken rule ends the whole process instead of just
    // failing the test.
    QAbstractItemModelTester tester(report.invoiceGrid()->dataSet(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(report.backButton(), nullptr);
    EXPECT_EQ(report.titleLabel()->text(), QStringLiteral("Today"));
    ASSERT_EQ(requestsTo("/invoice/s1").size(), 1);
    const RecordedRequest first = requestsTo("/invoice/s1").at(0);
    // The list is compared in order and holds the keys of filters that are not set too: the
    // request names its full set of parameters.
    EXPECT_EQ(queryKeys(first), QStringList({"page", "from", "to", "type", "query", "searchField", "showOnlyGuest",
                                             "customer", "supplier"}));
    // The day is sent as an inclusive range, from midnight to the last millisecond before the next
    // midnight. For 5 March 2024 the end is 86,399,999 ms after the start; without the -1 an
    // invoice made at midnight would fall into two days.
    EXPECT_EQ(queryValue(first, "from"), QString::number(londonMs(2024, 3, 5)));
    EXPECT_EQ(queryValue(first, "to"), QString::number(londonMs(2024, 3, 6) - 1));
    EXPECT_EQ(queryValue(first, "type"), QStringLiteral("Sales"));
    EXPECT_EQ(queryValue(first, "searchField"), QStringLiteral("number"));
    saveScreenshot(&report, QStringLiteral("invoice_report_sales"));

    // "All Time" runs from the store's creation.
    report.period()->choose(static_cast<int>(DatePreset::allTime));
    // The earlier request has already been counted, so the second entry is certain to be the one
    // made by the change of period.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/invoice/s1").size() == 2; }));
    EXPECT_EQ(queryValue(requestsTo("/invoice/s1").at(1), "from"), QString::number(kStoreCreated));
    // Unlike "Today", this range ends at the present moment and not at the end of the day.
    EXPECT_EQ(queryValue(requestsTo("/invoice/s1").at(1), "to"), QString::number(kNow));
    EXPECT_EQ(report.titleLabel()->text(), QStringLiteral("All Time"));

    // Typing is a query at once; another field empties it.
    // On a loaded machine the first keystroke's request can reach the server after the second's: each is found by
    // what it asks, not by its place.
    const auto lastWhere = [&](const char *key, const char *value) -> std::optional<RecordedRequest> {
        const QList<RecordedRequest> sent = requestsTo("/invoice/s1");
        for (qsizetype i = sent.size() - 1; i >= 0; --i) {
            if (queryValue(sent.at(i), key) == QLatin1String(value))
                return sent.at(i);
        }
        return std::nullopt;
    };
    // Two keystrokes give two requests, one for "4" and one for "42", which takes the count from 2
    // to 4. Waiting for both keeps a late one from being taken for the request of the next step.
    QTest::keyClicks(report.search()->numberField(), "42");
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/invoice/s1").size() == 4; }));
    ASSERT_TRUE(lastWhere("query", "42").has_value());
    // Choosing a field sends exactly one more request by itself, with the typed "42" gone, so a
    // number is not searched for as a customer.
    report.search()->chooseSearchField(QStringLiteral("customer"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/invoice/s1").size() == 5; }));
    const std::optional<RecordedRequest> cleared = lastWhere("searchField", "customer");
    ASSERT_TRUE(cleared.has_value());
    EXPECT_EQ(queryValue(*cleared, "query"), QString());
    EXPECT_EQ(report.search()->pickButton()->text(), QStringLiteral("Select Customer"));

    // The title is read straight after the call with no wait, so it must change at once and not
    // when the reply arrives.
    report.period()->chooseCustomRange(QDate(2025, 3, 5), QDate(2025, 3, 12));
    EXPECT_EQ(report.titleLabel()->text(), QStringLiteral("Custom Range 05 03 2025 TO 12 03 2025"));
}

// A return type uses the second grid and its own path. The test then loads further pages by hand,
// to check how repeated rows and a refused page are treated.
TEST_F(InvoiceReportsTest, AReturnTypeListsItsReturnDocumentsWithBothNumbersAndPagesOn)
{
    // The replies are used up in this order: the opening page, the first load of more rows, then
    // the refusal for the second. The last argument of a page reply is the page to ask for next.
    apiServer.onSequence(
        QStringLiteral("GET"), QStringLiteral("/invoice/return/s1"),
        {ScriptedReply::json(200, pageReply("invoiceReturns", {returnJson("r1", 4, "SalesReturn", 7)}, 1)),
         ScriptedReply::json(
             200, pageReply("invoiceReturns",
                            {returnJson("r1", 4, "SalesReturn", 7), returnJson("r2", 5, "SalesReturn", 8)}, 3)),
         refusal(QStringLiteral("Backend down"))});
    InvoiceReportsScreens report(InvoiceType::SalesReturn, store, std::nullopt, std::nullopt, false, false, context);
    report.resize(1400, 700);
    // Only one of the two grids exists in a report, chosen by its type, so code using either has
    // to know which type it deals with.
    ASSERT_EQ(report.invoiceGrid(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return report.returnGrid()->dataSet() != nullptr; }));
    auto *source = report.returnGrid()->dataSet();
    // Returns are asked for without the guest, customer and supplier filters that the invoice
    // request carries.
    EXPECT_EQ(queryKeys(requestsTo("/invoice/return/s1").at(0)),
              QStringList({"page", "from", "to", "type", "query", "searchField"}));
    // The second reply repeats "r1" and adds "r2", so one row plus two documents leaves two rows.
    // Such repeats are to be expected when documents are added between two page requests.
    runTask(source->loadMore());
    EXPECT_EQ(source->rowCount(), 2) << "the repeated return is dropped";
    EXPECT_EQ(source->nextPage(), 3);
    // A refused page leaves the rows and the next page number as they were. Page 3 stays next, so
    // loading more again asks for the same page and skips nothing.
    runTask(source->loadMore());
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Backend down")));
    EXPECT_EQ(source->rowCount(), 2);
    EXPECT_EQ(source->nextPage(), 3);

    // The two number columns open different documents: row 0 shows invoice 7, the one its return
    // belongs to, while row 1 shows the return's own number, 5.
    QWidget *original = source->cellWidget(0, QStringLiteral("invoice"), &report);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->findChild<InvoiceOpenButton *>()->button()->text(), QStringLiteral("7"));
    QWidget *returned = source->cellWidget(1, QStringLiteral("invoiceReturn"), &report);
    ASSERT_NE(returned, nullptr);
    EXPECT_EQ(returned->findChild<InvoiceReturnOpenButton *>()->button()->text(), QStringLiteral("5"));
}

TEST_F(InvoiceReportsTest, CancelItemToastsOutsideATerminalAndOpensTheCancelDialogInOne)
{
    // The first document is a pledge and the second an ordinary sale, so one grid shows a row with
    // the cancel button and a row without.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/s1"),
                 ScriptedReply::json(
                     200, pageReply("invoices", {invoiceJson("i1", 1, "BuyBackPurchase"), invoiceJson("i2", 2)}, 1)));
    QStringList cancelled;
    PageRegistry openers;
    // Stands in for the real cancel dialog. It records which invoice, terminal and staff member
    // reach it, joined as "1/t1/st1" for invoice 1.
    openers.provide(pages::buyBackPurchaseCancelDialog,
                    [&cancelled](const StoreModel &, const TerminalModel &terminal, const InvoiceModel &invoice,
                                 const StaffModel &staff, QWidget *parent) -> QWidget * {
                        cancelled.append(QString::number(invoice.number) + "/" + terminal.id + "/" + staff.id);
                        auto *dialog = new QDialog(parent);
                        dialog->setObjectName(QStringLiteral("cancelDialog"));
                        // The dialog is shown without blocking, so the click returns and the
                        // checks after it can run.
                        dialog->show();
                        return dialog;
                    });
    context.pages = &openers;
    // The hub pass has to come first: the list of cancelled items is shared by both passes and
    // never cleared, and the hub pass expects it to be empty.
    for (const bool inTerminal : {false, true}) {
        SCOPED_TRACE(inTerminal ? "in a terminal" : "in the hub");
        toasts.clear();
        // The staff member and terminal are passed only in the terminal pass, along with both
        // flags. The session exists in either pass, so the hub's refusal depends on what the
        // report was given.
        InvoiceReportsScreens report(InvoiceType::BuyBackPurchase, store, inTerminal ? session->staff() : std::nullopt,
                                     inTerminal ? session->terminal() : std::nullopt, inTerminal, inTerminal, context);
        ASSERT_TRUE(waitUntil([&] { return report.invoiceGrid()->dataSet() != nullptr; }));
        auto *source = report.invoiceGrid()->dataSet();
        EXPECT_EQ(source->cellWidget(1, QStringLiteral("cancel"), &report), nullptr) << "a sale has nothing to cancel";
        QWidget *cellWidget = source->cellWidget(0, QStringLiteral("cancel"), &report);
        ASSERT_NE(cellWidget, nullptr);
        auto *cancel = buttonReading(cellWidget, QStringLiteral("Cancel Item"));
        ASSERT_NE(cancel, nullptr);
        // The results are checked directly after the click, without waiting, so the toast or the
        // dialog has to come within the click itself.
        cancel->click();
        if (!inTerminal) {
            EXPECT_EQ(toasts.messages(),
                      QStringList({QStringLiteral("Please login to terminal to cancel BuyBack Purchase !")}));
            EXPECT_TRUE(cancelled.isEmpty());
        } else {
            EXPECT_TRUE(toasts.messages().isEmpty());
            EXPECT_EQ(cancelled, QStringList({QStringLiteral("1/t1/st1")}));
        }
    }
}

// Each type's lookup and the receipt it prints, as the receipt's own builder makes it.
TEST_F(InvoiceReportsTest, EachTypesReprintLooksItUpAndPrintsItsReceiptOnThePrinter)
{
    const TerminalModel terminal = *session->terminal();
    // One reprint to try: which parties the bundle has, the path the lookup must use, and the
    // bytes the receipt must consist of.
    struct Case
    {
        const char *name;
        InvoiceType type;
        bool supplier;
        bool customer;
        const char *path;
        // A function rather than fixed bytes, because the bundle is only made inside the loop. It
        // runs the receipt builder on the same JSON the backend replies with.
        std::function<QByteArray(const SalesModelAPI &)> expected;
    };
    const PrintOccasion again = PrintOccasion::reprint;
    const StoreModel s = store;
    // The type alone does not settle the receipt: a purchase or purchase return without a supplier
    // prints the customer's version. The functions capture the terminal, store and occasion by
    // reference, so those must be declared before this list and live as long as it does.
    const QList<Case> cases = {
        {"sale", InvoiceType::Sales, false, true, "/invoice/detail/31",
         [&](const SalesModelAPI &b) { return buildSalesInvoice(b, s, terminal, again); }},
        {"saleback", InvoiceType::BuyBackSales, false, true, "/invoice/detail/31",
         [&](const SalesModelAPI &b) {
             // A saleback goes through the same builder as a sale; the flags are all that sets the
             // two receipts apart.
             return buildSalesInvoice(b, s, terminal, again, SalesInvoiceFlags{true, false});
         }},
        {"purchase with supplier", InvoiceType::Purchase, true, false, "/invoice/detail/31",
         [&](const SalesModelAPI &b) { return buildPurchaseInvoice(b, s, terminal, again); }},
        {"purchase without supplier", InvoiceType::Purchase, false, true, "/invoice/detail/31",
         [&](const SalesModelAPI &b) { return buildPurchaseInvoiceCustomerCopy(b, false, s, terminal, again); }},
        {"purchase from customer", InvoiceType::PurchaseCustomer, false, true, "/invoice/detail/31",
         [&](const SalesModelAPI &b) { return buildPurchaseInvoiceCustomerCopy(b, false, s, terminal, again); }},
        {"sales return", InvoiceType::SalesReturn, false, true, "/invoice/return/detail/31",
         [&](const SalesModelAPI &b) { return buildSalesReturnInvoice(b, s, terminal, again); }},
        {"purchase return with supplier", InvoiceType::PurchaseReturn, true, false, "/invoice/return/detail/31",
         [&](const SalesModelAPI &b) { return buildPurchaseReturnInvoice(b, s, terminal, again); }},
        {"purchase return without supplier", InvoiceType::PurchaseReturn, false, true, "/invoice/return/detail/31",
         [&](const SalesModelAPI &b) { return buildCustomerPurchaseReturnInvoice(b, s, terminal, again); }},
    };
    int printed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json bundle = bundleJson(31, enumName(c.type), c.supplier, c.customer);
        // The return types carry the return document beside the invoice. It has number 31, the one
        // looked up, and names 30 as the invoice returned.
        if (c.type == InvoiceType::SalesReturn || c.type == InvoiceType::PurchaseReturn)
            bundle["invoiceReturn"] = returnJson("r31", 31, enumName(c.type), 30);
        // Several cases share a path, so the earlier requests are dropped first; otherwise the
        // count of one would hold only for the first case.
        apiServer.clearRequests();
        apiServer.on(QStringLiteral("GET"), QString::fromLatin1(c.path), ScriptedReply::json(200, resultReply(bundle)));
        runTask(ReprintInvoice::fetchInvoiceAndPrintInvoice(31, c.type, store, terminal));
        ASSERT_EQ(requestsTo(QString::fromLatin1(c.path)).size(), 1);
        EXPECT_EQ(queryValue(requestsTo(QString::fromLatin1(c.path)).at(0), "store"), QStringLiteral("s1"));
        // Each receipt arrives on a connection of its own and the printer keeps them all, so the
        // number to wait for goes up with each print: 8 after the loop and 9 after the pledge.
        ASSERT_TRUE(printer.waitForConnections(++printed)) << toasts.messages().join(" | ").toStdString();
        const QByteArray expected = c.expected(SalesModelAPI::fromJson(bundle));
        // The receipt is compared as a prefix because the printer is sent a few more bytes after
        // it. The limit on the remainder, at most 7 bytes, keeps a second receipt or stray text
        // from passing unnoticed.
        EXPECT_TRUE(printer.connections().last().startsWith(expected));
        EXPECT_LT(printer.connections().last().size() - expected.size(), 8) << "only the printer's reset follows";
    }
    // The pledge: its receipt without the customer's agreement and signature lines.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/31"),
                 ScriptedReply::json(200, resultReply(bundleJson(31, "BuyBackPurchase", false, true))));
    runTask(ReprintInvoice::fetchInvoiceAndPrintInvoice(31, InvoiceType::BuyBackPurchase, store, terminal));
    ASSERT_TRUE(printer.waitForConnections(++printed)) << toasts.messages().join(" | ").toStdString();
    EXPECT_FALSE(printer.connections().last().contains("Customer Signature"));

    // Refused, unreadable, and a type without a lookup: toasts, nothing printed.
    toasts.clear();
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/32"), refusal(QStringLiteral("No such bill")));
    runTask(ReprintInvoice::fetchInvoiceAndPrintInvoice(32, InvoiceType::Sales, store, terminal));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/33"),
                 ScriptedReply::json(200, resultReply(Json{{"nothing", 1}})));
    runTask(ReprintInvoice::fetchInvoiceAndPrintInvoice(33, InvoiceType::Sales, store, terminal));
    runTask(ReprintInvoice::fetchInvoiceAndPrintInvoice(34, InvoiceType::Service, store, terminal));
    const QStringList messages = toasts.messages();
    ASSERT_EQ(messages.size(), 3) << messages.join(" | ").toStdString();
    EXPECT_EQ(messages.at(0), QStringLiteral("No such bill"));
    // Only the presence of a message is checked for the unreadable reply, so its wording can
    // change without breaking the test.
    EXPECT_FALSE(messages.at(1).isEmpty());
    EXPECT_EQ(messages.at(2), QStringLiteral("Service"));
    // The count is still the one from the last successful print, so none of the three failures
    // reached the printer.
    EXPECT_EQ(printer.connections().size(), printed);
}

TEST_F(InvoiceReportsTest, TheReprintDialogOffersBothDocumentsOfAReturnRowAndNeedsATerminal)
{
    // Outside a terminal session: the toast, no dialog.
    ScreenContext hub = context;
    // The session is removed from a copy, because the second half of the test needs the fixture's
    // context with its session intact.
    hub.session = nullptr;
    // The last two arguments are the id and number of the return shown in the row. They are what
    // gives the dialog its second document.
    ReprintInvoice fromHub(7, QStringLiteral("inv-7"), store, InvoiceType::Sales, hub, QStringLiteral("r4"), 4);
    EXPECT_EQ(fromHub.press(), nullptr);
    EXPECT_EQ(toasts.messages(),
              QStringList({QStringLiteral("Please login from a terminal to reprint the invoice !")}));

    QWidget page;
    page.resize(900, 600);
    page.show();
    auto *reprint = new ReprintInvoice(7, QStringLiteral("inv-7"), store, InvoiceType::Sales, context,
                                       QStringLiteral("r4"), 4, &page);
    CustomAlertDialog *dialog = reprint->press();
    ASSERT_NE(dialog, nullptr);
    QStringList labels;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // Buttons without text are skipped, so that only the choices offered in words are
        // compared.
        if (!button->text().isEmpty())
            labels.append(button->text());
    }
    EXPECT_TRUE(labels.contains("Cancel"));
    EXPECT_TRUE(labels.contains("Return Invoice"));
    EXPECT_TRUE(labels.contains("Sales Invoice")) << labels.join(" | ").toStdString();
    EXPECT_EQ(ReprintInvoice::invoiceChoiceLabel(InvoiceType::PurchaseCustomer),
              QStringLiteral("Purchase Customer Invoice"));
    EXPECT_EQ(ReprintInvoice::invoiceChoiceLabel(InvoiceType::BuyBackPurchase),
              QStringLiteral("BuyBack Purchase Invoice"));
    saveScreenshot(dialog, QStringLiteral("reprint_dialog"));

    // "Return Invoice" prints the return; the second choice the sale it returns.
    Json returned = bundleJson(4, "Sales", false, true);
    // The return has number 4 and points to invoice 7, matching the numbers the reprint was built
    // with. The two paths scripted here differ in both path and number, so a mix-up of the
    // documents would not find its reply.
    returned["invoiceReturn"] = returnJson("r4", 4, "SalesReturn", 7);
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/return/detail/4"),
                 ScriptedReply::json(200, resultReply(returned)));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/7"),
                 ScriptedReply::json(200, resultReply(bundleJson(7, "Sales", false, true))));
    // The dialog may be deleted when it closes. The guarded pointer then becomes null, so the wait
    // below accepts either a hidden or a deleted dialog without touching freed memory.
    QPointer<CustomAlertDialog> open(dialog);
    buttonReading(dialog, QStringLiteral("Return Invoice"))->click();
    ASSERT_TRUE(printer.waitForConnections(1)) << toasts.messages().join(" | ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); })) << "the dialog closes";
    const TerminalModel terminal = *session->terminal();
    EXPECT_TRUE(printer.connections().at(0).startsWith(
        buildSalesReturnInvoice(SalesModelAPI::fromJson(returned), store, terminal, PrintOccasion::reprint)));
    // Each press gives a dialog to choose from, so the same reprint object can be used again after
    // the first one has closed.
    CustomAlertDialog *again = reprint->press();
    ASSERT_NE(again, nullptr);
    buttonReading(again, QStringLiteral("Sales Invoice"))->click();
    ASSERT_TRUE(printer.waitForConnections(2));
    EXPECT_EQ(requestsTo("/invoice/detail/7").size(), 1);

    // A PDF printer opens the document's address and prints nothing.
    RecordingUrlOpener browser;
    TerminalModel pdf = terminal;
    pdf.receiptPrinterType = QStringLiteral("pdf");
    // The reprint object was made before this change, so the printer type must be taken from the
    // session when printing, not remembered from construction.
    session->updateTerminal(pdf);
    CustomAlertDialog *third = reprint->press();
    ASSERT_NE(third, nullptr);
    buttonReading(third, QStringLiteral("Return Invoice"))->click();
    ASSERT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }));
    // The address names the return by its id, "r4", whereas the lookups for a printed receipt go
    // by the number, 4.
    EXPECT_TRUE(browser.opened.at(0).contains("/invoice/print/return/byId/r4?authorization="))
        << browser.opened.at(0).toStdString();
    EXPECT_TRUE(browser.opened.at(0).contains("authorizationMode="));
    // The condition can't come true, so this simply keeps the event loop running for 200 ms. A
    // print job sent by mistake would have time to arrive before the connections are counted, and
    // the result is ignored on purpose.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(printer.connections().size(), 2);
}

TEST_F(InvoiceReportsTest, TheNumberButtonsOpenThePageOfTheDocumentsKind)
{
    struct Case
    {
        const char *name;
        bool isReturn;
        const char *type;
        QString page;
    };
    // Several kinds share a page: a service opens the sale's page and a stock transfer the
    // purchase's. For returns, the kind of the original invoice picks between the two return
    // pages.
    const QList<Case> cases = {
        {"sale", false, "Sales", "salesPage"},
        {"service", false, "Service", "salesPage"},
        {"purchase", false, "Purchase", "purchasePage"},
        {"transfer", false, "stockTransfer", "purchasePage"},
        {"pledge", false, "BuyBackPurchase", "pledgePage"},
        {"saleback", false, "BuyBackSales", "salebackPage"},
        {"purchase's return", true, "PurchaseCustomer", "purchaseReturnPage"},
        {"sale's return", true, "Sales", "salesReturnPage"},
    };
    // Filled in by the pledge's opener, which captures it by reference. It is empty until that
    // page has been opened, so it also proves that the opener ran.
    std::optional<TerminalModel> pledgeTerminal;
    PageRegistry openers;
    openers.provide(pages::buyBackPurchaseView,
                    [&pledgeTerminal](const InvoiceModel &, const SalesModelAPI &,
                                      const std::optional<TerminalModel> &terminal, const StoreModel &) -> QWidget * {
                        pledgeTerminal = terminal;
                        auto *page = new QWidget;
                        page->setObjectName(QStringLiteral("pledgePage"));
                        return page;
                    });
    // The other pages, each under a name of its own.
    const auto named = [](const char *name) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(name));
        return page;
    };
    openers.provide(pages::salesInvoiceView,
                    [named](const InvoiceModel &, const StoreModel &) { return named("salesPage"); });
    openers.provide(pages::purchaseInvoiceView,
                    [named](const InvoiceModel &, const StoreModel &) { return named("purchasePage"); });
    openers.provide(pages::buyBackSalesView,
                    [named](const InvoiceModel &, const StoreModel &) { return named("salebackPage"); });
    openers.provide(pages::purchaseReturnView,
                    [named](const InvoiceReturnModel &, const StoreModel &) { return named("purchaseReturnPage"); });
    openers.provide(pages::salesReturnView,
                    [named](const InvoiceReturnModel &, const StoreModel &) { return named("salesReturnPage"); });
    context.pages = &openers;
    Navigator navigator;
    navigator.resize(800, 600);
    // Neither button is handed the navigator itself; they sit on the list page that was pushed
    // onto it. Only the invoice button is given the session's terminal, which the pledge's page
    // needs.
    auto *list = new QWidget;
    navigator.pushPage(list, QStringLiteral("/list"));
    auto *open = new InvoiceOpenButton(QStringLiteral("77"), store, session->terminal(), context, list);
    auto *openReturn = new InvoiceReturnOpenButton(QStringLiteral("78"), store, context, list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json bundle = bundleJson(c.isReturn ? 78 : 77, c.type, false, true);
        if (c.isReturn) {
            // The return document says "SalesReturn" in both return cases, even for the purchase's
            // return. The page must therefore follow the invoice type in the bundle and not the
            // type of the return.
            bundle["invoiceReturn"] = returnJson("r78", 78, "SalesReturn", 77);
            apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/return/detail/78"),
                         ScriptedReply::json(200, resultReply(bundle)));
            QTest::mouseClick(openReturn->button(), Qt::LeftButton);
        } else {
            apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/77"),
                         ScriptedReply::json(200, resultReply(bundle)));
            QTest::mouseClick(open->button(), Qt::LeftButton);
        }
        // Two pages are the list and the one just opened. The lookup runs after the click, so the
        // page has to be waited for.
        ASSERT_TRUE(waitUntil([&] { return navigator.pages().size() == 2; }));
        EXPECT_EQ(navigator.pages().last().widget->objectName(), c.page);
        navigator.pop();
        // Without this wait the next case could find the old page still counted, pass its wait for
        // two pages at once and check the wrong page.
        ASSERT_TRUE(waitUntil([&] { return navigator.pages().size() == 1; }));
    }
    ASSERT_TRUE(pledgeTerminal.has_value()) << "the report's terminal reaches the pledge's page";
    EXPECT_EQ(pledgeTerminal->id, QStringLiteral("t1"));

    // A number that does not parse and a refused lookup: a toast each, nothing opens, ready again.
    auto *bad = new InvoiceOpenButton(QStringLiteral("7a"), store, std::nullopt, context, list);
    // "7a" starts with a digit but is not a number as a whole, so it must be refused rather than
    // read as 7. Running the press as a task lets it finish before the checks.
    runTask(bad->press());
    // Replaces the reply left over from the last return case, so the same button that worked
    // before now meets a refusal.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/return/detail/78"), refusal("Return not found"));
    runTask(openReturn->press());
    // The toasts were not cleared in this test, so a total of two also shows that the eight
    // successful openings raised none.
    EXPECT_EQ(toasts.messages().size(), 2);
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Return not found"));
    // The busy state must be released on failure too, or the button would ignore further presses.
    EXPECT_FALSE(bad->isBusy());
    EXPECT_FALSE(openReturn->isBusy());
    EXPECT_EQ(navigator.pages().size(), 1);
}

} // namespace
} // namespace pos::test::reports
