// The buyback sale's page: its summary (what was bought back, its fee and repurchase, then the payment), its terms
// box, and the terminal named in its header.

#include "route/pages/buyback_sales_reports_pages.h"
#include "route/pages/invoice_view_pages.h"
#include "screen/buyback_sales/buyback_fixture.h"
#include "screen/buyback_sales_reports/buyback_sales_detailed_view.h"
#include "screen/buyback_sales_reports/buyback_sales_reports_routes.h"

#include "bloc/cart_bloc.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/invoice_buttons/invoice_open_button.h"

#include <QLabel>
#include <QTest>

namespace pos::test::buyback {
namespace {

// Builds one buyback sale from JSON, opens its page through the view factory, and compares the
// drawn rows with expected text. The summary is read back as label=value strings, and this helper
// formats the expected amounts with the cart's own formatter and the same store, so currency and
// digits are not spelled out in the tests. The second test serves two invoices that differ in type
// and number and lets the invoice button choose the page. Pages are pushed on the fixture's
// navigator, whose last entry is then the one to check.
QString money(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

// Pairs labels with values by their position among the found children, so the page has to create
// both in the same order. Pairing stops at the shorter list: a label without a value adds no row.
QStringList summaryOf(QWidget *page)
{
    QStringList rows;
    const QList<QLabel *> labels = page->findChildren<QLabel *>("summaryLabel");
    const QList<QLabel *> values = page->findChildren<QLabel *>("summaryValue");
    for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i)
        rows << labels.at(i)->text() + "=" + values.at(i)->text();
    return rows;
}

// The figures fit together: 5% of the 200 cost is the fee of 10, and 200 + 10 gives the repurchase
// of 210, which is also the total and the amount paid. Change one and the expected rows must
// follow.
InvoiceModel salebackInvoice()
{
    Json json = loadModelJson("invoice.json");
    json["_id"] = "sale-1";
    json["type"] = "BuyBackSales";
    json["totalCostPrice"] = 200;
    json["totalPriceBeforeAdjustments"] = 210;
    json["totalPrice"] = 210;
    json["totalGst"] = 0;
    json["totalPaid"] = 210;
    json["totalBalance"] = 0;
    json["feeOrDiscount"] = Json::array();
    json["paymentMethods"] = Json::object();
    json["buyBackDuration"] = 30;
    json["buyBackCommissionRate"] = 5;
    json["extensionDuration"] = 7;
    // With this key gone the invoice carries no extension rate, which is why the terms box below
    // lists three terms and no fourth.
    json.erase("extensionCommissionRate");
    json["terminalData"] = loadModelJson("terminal.json");
    json["terminalData"]["name"] = "Back till";
    return InvoiceModel::fromJson(json);
}

TEST_F(BuybackTest, TheSalebackPageShowsTheFeeAndRepurchaseAndItsTerms)
{
    StoreModel store = *session->store();
    // With VAT receipts on, the summary has no GST row; the second half of the test turns them off
    // to bring it in.
    store.enableVATReceipt = true;
    const InvoiceViewFactory factory = buybackSalesInvoiceViewFactory(context);
    QWidget *page = push(factory(salebackInvoice(), store));
    auto *view = dynamic_cast<BuyBackSalesReportDetailedViewScreen *>(page);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(summaryOf(view), QStringList({"BuyBack Sale=" + money(200, store), "BuyBack Fee=" + money(10, store),
                                            "BuyBack Repurchase=" + money(210, store), "Subtotal=" + money(210, store),
                                            "Total=" + money(210, store), "Paid=" + money(210, store),
                                            "Change Given=" + money(0, store)}));
    ASSERT_NE(view->buybackInformation(), nullptr);
    QStringList terms;
    // A term's name is held in the label's "term" property and its value in the label's text, so
    // both are joined here to check that they belong together.
    for (QLabel *label : view->buybackInformation()->findChildren<QLabel *>("buybackTerm"))
        terms << label->property("term").toString() + "=" + label->text();
    EXPECT_EQ(terms,
              QStringList({"BuyBack Duration=30 days", "BuyBack Commission Rate=5.00%", "Extension Duration=7 days"}));
    ASSERT_NE(view->findChild<QLabel *>("terminalName"), nullptr);
    EXPECT_EQ(view->findChild<QLabel *>("terminalName")->text(), "Back till");
    saveScreenshot(view, QStringLiteral("saleback_view"));

    // Without terms: no box, no fee or repurchase; GST shows only without VAT receipts.
    InvoiceModel plain = salebackInvoice();
    plain.buyBackDuration.reset();
    plain.buyBackCommissionRate.reset();
    plain.extensionDuration.reset();
    plain.totalGst = 4;
    store.enableVATReceipt = false;
    auto *bare = push(new BuyBackSalesReportDetailedViewScreen(plain, store, context));
    EXPECT_EQ(bare->buybackInformation(), nullptr);
    const QStringList rows = summaryOf(bare);
    // Three rows are enough: a fee or repurchase row would stand between the sale and the subtotal
    // and push them apart.
    EXPECT_EQ(rows.mid(0, 3), QStringList({"BuyBack Sale=" + money(200, store), "Subtotal=" + money(210, store),
                                           "Tax (GST)=" + money(4, store)}));
}

TEST_F(BuybackTest, TheInvoiceButtonOpensTheBuybackPagesByKind)
{
    Json pledge = pledgeBundleJson(pledgeInvoiceJson(910, kNow - kDay, 30, 10, {}));
    serveInvoice(pledge, 910);
    // The sale is a copy of the pledge with another type and number, so the type is what leads the
    // button to a different page.
    Json sale = pledge;
    sale["invoice"]["type"] = "BuyBackSales";
    sale["invoice"]["number"] = 911;
    serveInvoice(sale, 911);
    PageRegistry openers;
    openers.provide(pages::buyBackSalesView, buybackSalesInvoiceViewFactory(context));
    // The context keeps a pointer to this local registry, so the registry must still exist while
    // the buttons are pressed. One page is provided in it, and the pledge's is left out on
    // purpose.
    context.pages = &openers;
    auto *holder = push(new QWidget);
    auto *button = new InvoiceOpenButton("911", *session->store(), *session->terminal(), context, holder);
    runTask(button->press());
    // Events still queued after the press are handled before the navigator's last page is read.
    QCoreApplication::processEvents();
    EXPECT_NE(dynamic_cast<BuyBackSalesReportDetailedViewScreen *>(navigator->pages().last().widget.data()), nullptr);
    // The pledge's page comes from another module: without it the busy page stands in, under a stand-in's name
    // of its own that says which page it stands for.
    auto *pledgeButton = new InvoiceOpenButton("910", *session->store(), *session->terminal(), context, holder);
    runTask(pledgeButton->press());
    QCoreApplication::processEvents();
    QWidget *standIn = navigator->pages().last().widget.data();
    EXPECT_EQ(standIn->objectName(), "standInScreen");
    EXPECT_EQ(standIn->property("standsFor").toString(), "BuyBackPurchaseReportDetailedViewScreen");
}

} // namespace
} // namespace pos::test::buyback
