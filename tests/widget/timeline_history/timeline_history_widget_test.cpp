// The whole-batch timeline offscreen: a long history opens with the cards that show and builds the others as the
// list is scrolled, oldest first, each once.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/buyback_sales_reports_pages.h"
#include "route/pages/invoice_view_pages.h"
#include "widget/timeline_history/timeline_history_widget.h"

#include "model/model_fixture.h"
#include "model/sales_model_api.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "support/run_task.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace pos {
namespace {

// Drives TimelineHistoryWidget with histories made in memory and checks how many cards it builds
// and where its entry links lead. notes() makes the update logs for the two building tests, and
// cardTexts() reads the built cards back by label name. The two link tests register openers that
// write their arguments into a list, push the widget onto a Navigator and emit the link's signal
// by hand. The record and the navigator's page count together show what was opened. There the list
// and the registry are declared before the navigator, so they outlive the widget that reaches
// them.
ProductBatchTimeLineHistoryModel notes(int count)
{
    ProductBatchTimeLineHistoryModel history;
    // The number in the text is the age in minutes: with 300 logs, Note 0 is the newest and Note
    // 299 lies 299 minutes before it. A count of 0 leaves the list empty.
    for (int i = 0; i < count; ++i) {
        ProductBatchUpdateLogModel log;
        log.action = QStringLiteral("note added");
        log.notes = QStringLiteral("Note %1").arg(i);
        // Stored newest first; shown oldest first.
        log.createdOn = 1'700'000'000'000 - qint64(i) * 60'000;
        history.productBatchUpdateLogs << log;
    }
    return history;
}

QStringList cardTexts(QWidget *view)
{
    QStringList texts;
    // findChildren walks the tree in child order, so the texts match the shown order only while
    // cards are added to their parent in that order. The first, last and index checks below depend
    // on this.
    for (QLabel *body : view->findChildren<QLabel *>(QStringLiteral("timelineBody")))
        texts << body->text();
    return texts;
}

TEST(TimelineHistoryWidget, ALongHistoryBuildsItsCardsAsTheyComeIntoView)
{
    StoreModel store;
    store.decimal = 2;
    const ScreenContext services;
    TimelineHistoryWidget view(services, ProductBatchModel(), notes(300), store, TimelineNoteForm());
    // The size decides how many cards come into view at first, so the upper bound checked below
    // belongs to a window of about this height.
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.entryCount(), 300);
    const int first = view.builtCards();
    // At least the fixed first batch must exist, yet far fewer than the 300 entries, which shows
    // that the rest was put off.
    EXPECT_GE(first, TimelineHistoryWidget::kFirstCards);
    EXPECT_LT(first, 100);
    // Counting the labels themselves keeps the widget's own counter honest: a card built but not
    // counted would show here.
    EXPECT_EQ(int(cardTexts(&view).size()), first);
    EXPECT_TRUE(cardTexts(&view).first().contains(QStringLiteral("Note 299")));

    // Scrolling to the end brings the next cards, until there are none left.
    auto *bar = view.findChild<QScrollArea *>(QStringLiteral("timelineScroll"))->verticalScrollBar();
    // Each pass has to build at least one card or the assertion ends the test, so the cap is only
    // a backstop against an endless loop.
    int rounds = 0;
    while (view.builtCards() < view.entryCount() && rounds++ < 1000) {
        const int before = view.builtCards();
        // The scroll bar learns the list's new length once the list is laid out.
        ASSERT_TRUE(test::waitUntil([&] {
            // The maximum is read again on each poll because setValue signals nothing when the
            // value stays the same. Only a grown maximum moves the bar and asks for more cards.
            bar->setValue(bar->maximum());
            return view.builtCards() > before;
        })) << before;
    }
    const QStringList texts = cardTexts(&view);
    // An exact count rules out cards built twice while scrolling.
    ASSERT_EQ(texts.size(), 300);
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Note 0")));
    // Oldest first puts Note 299 at index 0, so index 150 holds 299 - 150 = 149. A batch added out
    // of order would break this.
    EXPECT_TRUE(texts[150].contains(QStringLiteral("Note 149")));
}

TEST(TimelineHistoryWidget, AShortHistoryIsBuiltWhole)
{
    const ScreenContext services;
    TimelineHistoryWidget view(services, ProductBatchModel(), notes(3), StoreModel(), TimelineNoteForm());
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    // Three entries need no scrolling: all of them are there after the first round of events.
    EXPECT_EQ(view.builtCards(), 3);
    EXPECT_EQ(cardTexts(&view).size(), 3);
    TimelineHistoryWidget empty(services, ProductBatchModel(), notes(0), StoreModel(), TimelineNoteForm());
    empty.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(empty.builtCards(), 0);
    // The title does not depend on there being cards, so an empty history still shows it.
    EXPECT_NE(empty.findChild<QLabel *>(QStringLiteral("batchTimelineTitle")), nullptr);
}

// A batch's buyback entries open the buyback pages of the table of openers; the pledge's page is made without a
// document or a terminal (it fetches the document when it needs it).
TEST(TimelineHistoryWidget, ABuybackEntryOpensThePageOfTheTableOfOpeners)
{
    QStringList opened;
    PageRegistry openers;
    // The record spells out the document and terminal arguments too, so passing either one along
    // would change the text compared below.
    openers.provide(pages::buyBackPurchaseView,
                    [&](const InvoiceModel &invoice, const SalesModelAPI &document,
                        const std::optional<TerminalModel> &terminal, const StoreModel &) -> QWidget * {
                        opened << QStringLiteral("pledge %1 document '%2' terminal %3")
                                      .arg(invoice.number)
                                      .arg(document.invoice.id)
                                      .arg(terminal ? QStringLiteral("yes") : QStringLiteral("none"));
                        auto *page = new QWidget;
                        page->setObjectName(QStringLiteral("pledgeView"));
                        return page;
                    });
    openers.provide(pages::buyBackSalesView, [&](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
        opened << QStringLiteral("saleback %1").arg(invoice.number);
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("salebackView"));
        return page;
    });
    ScreenContext services;
    // Only the registry's address is handed over, so the registry has to live as long as any
    // widget given these services.
    services.pages = &openers;

    // The sale flag picks both the JSON fixture and the history list; made is the exact record the
    // opener must leave.
    const struct
    {
        const char *type;
        bool sale;
        QString page;
        QString made;
    } cases[] = {
        {"BuyBackPurchase", false, QStringLiteral("pledgeView"),
         QStringLiteral("pledge 4711 document '' terminal none")},
        {"BuyBackSales", true, QStringLiteral("salebackView"), QStringLiteral("saleback 4711")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The fixtures are loaded anew for each case, so edits made for one type cannot leak into
        // the next.
        Json invoice = test::loadModelJson("invoice.json");
        invoice["type"] = c.type;
        invoice["number"] = 4711;
        Json line = test::loadModelJson(c.sale ? "sale.json" : "purchase.json");
        line["invoiceData"] = invoice;
        // Removes the fixture's original invoice, leaving the edited invoiceData as the one this
        // case is about.
        line.erase("originalInvoice");
        ProductBatchTimeLineHistoryModel history;
        if (c.sale)
            history.sales << SaleModel::fromJson(line);
        else
            history.purchases << PurchaseModel::fromJson(line);

        // A new navigator for each case starts the page count afresh: one for the timeline, two
        // once the link has opened its page.
        Navigator navigator;
        navigator.resize(900, 700);
        auto *view =
            new TimelineHistoryWidget(services, ProductBatchModel(), history, StoreModel(), TimelineNoteForm());
        navigator.pushPage(view, QStringLiteral("/"));
        navigator.show();
        QCoreApplication::processEvents();
        auto *link = view->findChild<QLabel *>(QStringLiteral("invoiceLink"));
        ASSERT_NE(link, nullptr);
        // Drops the previous case's record, so the comparison below sees this activation alone.
        opened.clear();
        // Emitting the signal stands in for a click and needs no position of the link inside the
        // label.
        emit link->linkActivated(QStringLiteral("open"));
        ASSERT_TRUE(test::waitUntil([&] { return navigator.pages().size() == 2; }));
        EXPECT_EQ(navigator.pages().last().widget->objectName(), c.page);
        // Comparing the whole list also proves that the opener ran exactly once.
        EXPECT_EQ(opened, QStringList({c.made}));
    }
}

// The purchase and return entries open the invoice and return views of the table of openers with their document.
TEST(TimelineHistoryWidget, PurchaseAndReturnEntriesOpenTheirDocumentsPages)
{
    QStringList opened;
    const auto invoicePage = [&](const char *name) {
        // The name is captured by value because the outer parameter is gone once the factory
        // returns; the string literal it points to stays. The list is captured by reference so
        // that all openers write to the same one.
        return [&opened, name](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
            opened << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(invoice.number);
            auto *page = new QWidget;
            page->setObjectName(QLatin1String(name));
            return page;
        };
    };
    const auto returnPage = [&](const char *name) {
        return [&opened, name](const InvoiceReturnModel &invoiceReturn, const StoreModel &) -> QWidget * {
            // Records the return's own number, 77 in the cases below, where the invoice openers
            // record 4711. The number thus tells which kind of document arrived.
            opened << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(invoiceReturn.returnNumber);
            auto *page = new QWidget;
            page->setObjectName(QLatin1String(name));
            return page;
        };
    };
    PageRegistry openers;
    // Each key gets a page name of its own, so an entry that reaches the wrong opener shows up in
    // the record.
    openers.provide(pages::purchaseInvoiceView, invoicePage("purchaseView"));
    openers.provide(pages::salesInvoiceView, invoicePage("salesView"));
    openers.provide(pages::purchaseReturnView, returnPage("purchaseReturnView"));
    openers.provide(pages::salesReturnView, returnPage("salesReturnView"));
    ScreenContext services;
    services.pages = &openers;

    enum class Line { purchase, purchaseReturn, saleReturn };
    // Both purchase types must lead to the same invoice view, while the two return types part
    // ways.
    const struct
    {
        const char *type;
        Line line;
        QString made;
    } cases[] = {
        {"Purchase", Line::purchase, QStringLiteral("purchaseView 4711")},
        {"PurchaseCustomer", Line::purchase, QStringLiteral("purchaseView 4711")},
        {"PurchaseReturn", Line::purchaseReturn, QStringLiteral("purchaseReturnView 77")},
        {"SalesReturn", Line::saleReturn, QStringLiteral("salesReturnView 77")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        ProductBatchTimeLineHistoryModel history;
        if (c.line == Line::purchase) {
            Json invoice = test::loadModelJson("invoice.json");
            invoice["type"] = c.type;
            invoice["number"] = 4711;
            Json line = test::loadModelJson("purchase.json");
            line["invoiceData"] = invoice;
            line.erase("originalInvoice");
            history.purchases << PurchaseModel::fromJson(line);
        } else {
            Json document = test::loadModelJson("invoice_return.json");
            document["type"] = c.type;
            document["returnNumber"] = 77;
            // The fixture has to suit the model that parses it: PurchaseReturn reads purchase.json
            // into purchaseReturns, SalesReturn reads sale.json into salesReturns.
            Json line = test::loadModelJson(c.line == Line::purchaseReturn ? "purchase.json" : "sale.json");
            line["invoiceReturnData"] = document;
            // With both invoices erased, the return document set above is what the entry has left
            // to open.
            line.erase("invoiceData");
            line.erase("originalInvoice");
            if (c.line == Line::purchaseReturn)
                history.purchaseReturns << PurchaseModel::fromJson(line);
            else
                history.salesReturns << SaleModel::fromJson(line);
        }
        Navigator navigator;
        navigator.resize(900, 700);
        auto *view =
            new TimelineHistoryWidget(services, ProductBatchModel(), history, StoreModel(), TimelineNoteForm());
        navigator.pushPage(view, QStringLiteral("/"));
        navigator.show();
        QCoreApplication::processEvents();
        auto *link = view->findChild<QLabel *>(QStringLiteral("invoiceLink"));
        ASSERT_NE(link, nullptr);
        opened.clear();
        emit link->linkActivated(QStringLiteral("open"));
        // Waits for the page instead of checking at once, as it need not be pushed within the
        // signal call.
        ASSERT_TRUE(test::waitUntil([&] { return navigator.pages().size() == 2; }));
        EXPECT_EQ(opened, QStringList({c.made}));
    }
}

} // namespace
} // namespace pos
