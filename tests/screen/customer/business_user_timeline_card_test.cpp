// The timeline entry card against the loopback backend and the document database emulator: the link of each kind
// of entry, the comment highlight, the picture and staff line, and the detail page a tap on the number opens.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/buyback_sales_reports_pages.h"
#include "screen/admin_home/party_form_fixture.h"
#include "support/test_pages.h"

#include "model/invoice.h"
#include "model/json.h"
#include "model/model_fixture.h"
#include "model/sales_model_api.h"
#include "route/pages/invoice_view_pages.h"
#include "route/screen_context.h"
#include "support/run_task.h"
#include "widget/business_user_timeline_card/business_user_timeline_card.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

namespace pos::test {
namespace {

// Drives one timeline card at a time and checks its link, colour, picture, staff line and the page
// a tap opens. Each test takes the fixture entry, replaces a few keys, and puts a card for it on a
// page of its own. The tap tests first script a reply for the detail path, then tap; the type of
// the invoice in that reply, and whether the link is to a return, decide which detail page is
// built. The loopback backend, the emulator and the recorded toasts come from the base fixture, so
// request and toast counts are compared with a count taken just before the action.
class BusinessUserTimelineCardTest : public PartyFormTest
{
protected:
    // Keys in the changes replace the fixture's values whole. A nullptr value sets the key to JSON
    // null and does not remove it, which is how a test makes an entry without a picture or a
    // number.
    static BusinessUserTimeline entry(const Json &changes = Json())
    {
        Json json = loadModelJson("business_user_timeline.json");
        // The default argument is JSON null and not an empty object, and update() throws on
        // anything but an object.
        if (changes.is_object())
            json.update(changes);
        return BusinessUserTimeline::fromJson(json);
    }

    // Each call shows another page, so afterwards the top screen is the page of the newest card.
    // The card is a child of that page and is deleted with it; a returned pointer must not be used
    // once the page is closed.
    BusinessUserTimelineCard *card(const BusinessUserTimeline &shown)
    {
        auto *page = showPage(new QWidget);
        auto *made = new BusinessUserTimelineCard(shown, store, std::nullopt, context, page);
        // The page has no layout, so nothing else would give the card a size for the clicks to
        // land in.
        made->resize(360, 300);
        made->show();
        return made;
    }

    // Both documents are put in the reply, whichever is asked for. Only the invoice's type is
    // changed, so the type that picks a return's page is that of its invoice.
    static Json bundle(const std::string &invoiceType)
    {
        Json invoice = loadModelJson("invoice.json");
        invoice["type"] = invoiceType;
        return Json{{"invoice", invoice}, {"invoiceReturn", loadModelJson("invoice_return.json")}};
    }
};

TEST_F(BusinessUserTimelineCardTest, LinksTheReturnWhenBothNumbersAreThereAndNothingWithoutAnInvoiceNumber)
{
    struct Case
    {
        Json invoiceNumber;
        Json returnNumber;
        std::optional<BusinessUserTimelineCard::Link> link;
        QString shown;
    };
    // A return number wins over the invoice number: 1001 with 77 links to return 77. On its own it
    // gives no link, because the invoice number is what makes an entry linkable.
    const QList<Case> cases{
        {1001, 77, BusinessUserTimelineCard::Link{true, 77}, "#77"},
        {1001, nullptr, BusinessUserTimelineCard::Link{false, 1001}, "#1001"},
        {nullptr, 77, std::nullopt, QString()},
        {nullptr, nullptr, std::nullopt, QString()},
    };
    for (const Case &c : cases) {
        const BusinessUserTimeline shown =
            entry({{"invoiceNumber", c.invoiceNumber}, {"invoiceReturnNumber", c.returnNumber}});
        const auto link = BusinessUserTimelineCard::linkOf(shown);
        // The expected link is dereferenced below whenever the actual one has a value, so the two
        // must agree on that before going on.
        ASSERT_EQ(link.has_value(), c.link.has_value());
        if (link) {
            EXPECT_EQ(link->isReturn, c.link->isReturn);
            EXPECT_EQ(link->number, c.link->number);
        }
        BusinessUserTimelineCard *made = card(shown);
        // An entry without a link has no label at all, not an empty one.
        if (c.shown.isEmpty()) {
            EXPECT_EQ(made->linkLabel(), nullptr);
        } else {
            ASSERT_NE(made->linkLabel(), nullptr);
            // The label's text is rich text; the document strips the markup so that only what the
            // user reads is compared.
            QTextDocument text;
            text.setHtml(made->linkLabel()->text());
            EXPECT_EQ(text.toPlainText(), c.shown);
        }
    }
}

// The kind is searched for lower case "comment" anywhere in it, so "job comment" is highlighted
// and "Comment" is not. The upper-casing is for display only and plays no part in the match.
TEST_F(BusinessUserTimelineCardTest, OnlyTheLowerCaseCommentKindIsHighlightedAndEveryKindShowsUpperCased)
{
    BusinessUserTimelineCard *comment = card(entry({{"type", "comment"}}));
    EXPECT_TRUE(comment->isCommentCard());
    EXPECT_EQ(comment->background(), QColor(0xE3, 0xF2, 0xFD));
    BusinessUserTimelineCard *capital = card(entry({{"type", "Comment"}}));
    EXPECT_FALSE(capital->isCommentCard());
    EXPECT_EQ(capital->background(), QColor(Qt::white));
    EXPECT_EQ(capital->findChild<QLabel *>("timelineType")->text(), "COMMENT");
    BusinessUserTimelineCard *sale = card(entry({{"type", "job comment"}}));
    EXPECT_TRUE(sale->isCommentCard()) << "the kind contains the word";
    // Only the type was replaced in this entry, so the date and the text are the fixture's own.
    EXPECT_EQ(sale->findChild<QLabel *>("timelineDate")->text(), "21 March 2024 05:46 AM");
    EXPECT_EQ(sale->findChild<QLabel *>("timelineComment")->text(), "Customer asked for a call back");
}

TEST_F(BusinessUserTimelineCardTest, ThePictureAndTheStaffLineShowOnlyWhenTheEntryHasThem)
{
    // The staff record must be in the emulator before the card that looks it up is made. Name and
    // role are stored in lower case to show that the line upper-cases them.
    write("Staff/st9", staffDocument({{"name", "bob"}, {"role", "technician"}, {"image", nullptr}}));
    BusinessUserTimelineCard *plain = card(entry({{"image", nullptr}, {"staff", nullptr}}));
    EXPECT_EQ(plain->findChild<QWidget *>("timelinePicture"), nullptr);
    BusinessUserTimelineCard *withStaff = card(entry({{"image", "http://127.0.0.1:9/shelf.jpg"}, {"staff", "st9"}}));
    // There is no wait here: the picture's widget has to exist as soon as the card is made,
    // whether or not the address ever yields an image.
    EXPECT_NE(withStaff->findChild<QWidget *>("timelinePicture"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return withStaff->staffLine()->isFilled(); }));
    EXPECT_EQ(withStaff->staffLine()->nameText(), "BOB");
    EXPECT_EQ(withStaff->staffLine()->roleText(), "TECHNICIAN");
    EXPECT_TRUE(withStaff->staffLine()->imageAddress().isEmpty()) << "the placeholder picture";
    BusinessUserTimelineCard *missing = card(entry({{"staff", "nobody"}}));
    // The line is unfilled before the lookup ends as well, so the test waits for the answer first;
    // otherwise the checks below would pass without proving anything.
    ASSERT_TRUE(waitUntil([&] { return missing->staffLine()->hasAnswered(); }));
    QApplication::processEvents();
    EXPECT_FALSE(missing->staffLine()->isFilled());
    EXPECT_EQ(missing->staffLine()->height(), 0);
    // A null staff counts as answered, so code waiting on the line does not hang for an entry
    // without staff.
    EXPECT_TRUE(plain->staffLine()->hasAnswered());
    EXPECT_FALSE(plain->staffLine()->isFilled());
    EXPECT_EQ(plain->staffLine()->height(), 0);
    // An unknown staff id is passed over quietly: the line takes no height and no message is
    // shown.
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST_F(BusinessUserTimelineCardTest, ATapOnTheNumberOpensTheDetailPageOfTheDocumentsKind)
{
    QList<QString> opened;
    InvoiceViewFactory salesView = [&](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
        opened.append(QStringLiteral("sales ") + invoice.id);
        auto *page = new QWidget;
        page->setObjectName("salesView");
        return page;
    };
    InvoiceViewFactory purchaseView = [&](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
        opened.append(QStringLiteral("purchase ") + invoice.id);
        auto *page = new QWidget;
        page->setObjectName("purchaseView");
        return page;
    };
    providePageForTest(context, pages::salesInvoiceView, salesView);
    providePageForTest(context, pages::purchaseInvoiceView, purchaseView);
    // A return's page is handed the bundle's return.
    const auto returnView = [&](const char *name) {
        // This lambda outlives the call that makes it, so the name is captured by value; the log
        // is captured by reference and lives as long as the test.
        return [&opened, name](const InvoiceReturnModel &invoiceReturn, const StoreModel &) -> QWidget * {
            // Logging the return number, not an invoice id, lets the end of the test see that the
            // return itself reached the page: "salesReturnView 77".
            opened.append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(invoiceReturn.returnNumber));
            auto *page = new QWidget;
            page->setObjectName(QLatin1String(name));
            return page;
        };
    };
    providePageForTest(context, pages::purchaseReturnView, returnView("purchaseReturnView"));
    providePageForTest(context, pages::salesReturnView, returnView("salesReturnView"));
    // The buyback pages come from the page registry; the pledge's is handed the document just fetched.
    providePageForTest(context, pages::buyBackPurchaseView,
                       [&](const InvoiceModel &invoice, const SalesModelAPI &document,
                           const std::optional<TerminalModel> &, const StoreModel &) -> QWidget * {
                           // Both ids are logged so that the check after the loop can see that the
                           // invoice and the one inside the document are the same.
                           opened.append(QStringLiteral("pledge ") + invoice.id + "/" + document.invoice.id);
                           auto *page = new QWidget;
                           page->setObjectName("pledgeView");
                           return page;
                       });
    providePageForTest(context, pages::buyBackSalesView,
                       [&](const InvoiceModel &invoice, const StoreModel &) -> QWidget * {
                           opened.append(QStringLiteral("saleback ") + invoice.id);
                           auto *page = new QWidget;
                           page->setObjectName("salebackView");
                           return page;
                       });
    struct Case
    {
        std::string invoiceType;
        bool isReturn;
        QString page;
    };
    // Purchase and PurchaseCustomer share one page, while each buyback type has its own. For a
    // return the same invoice types lead to the return pages instead.
    const QList<Case> cases{
        {"Purchase", false, "purchaseView"},
        {"PurchaseCustomer", false, "purchaseView"},
        {"BuyBackPurchase", false, "pledgeView"},
        {"BuyBackSales", false, "salebackView"},
        {"Sales", false, "salesView"},
        {"PurchaseCustomer", true, "purchaseReturnView"},
        {"Sales", true, "salesReturnView"},
    };
    for (const Case &c : cases) {
        const QString path = c.isReturn ? "/invoice/return/detail/77" : "/invoice/detail/1001";
        // The same path is scripted again on each turn with another invoice type, so the newest
        // reply has to take the place of the earlier one.
        apiServer.on("GET", path, result(bundle(c.invoiceType)));
        // The invoice number stays set for a return too, so a request to the return path also
        // shows that the return number takes precedence.
        BusinessUserTimelineCard *made =
            card(entry({{"invoiceNumber", 1001}, {"invoiceReturnNumber", c.isReturn ? Json(77) : Json()}}));
        // Counted after the card is made and before the tap, so the difference is what the tap
        // alone sent.
        const int before = int(apiServer.requests().size());
        QTest::mouseClick(made->linkLabel(), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(waitUntil([&] { return topScreen() && topScreen()->objectName() == c.page; }))
            << c.invoiceType << (c.isReturn ? " return" : "");
        ASSERT_EQ(int(apiServer.requests().size()), before + 1);
        EXPECT_EQ(queryValue(apiServer.requests().last(), "store"), "s1");
        // Two pages were added in this turn, the card's own and the detail page, so two are
        // closed.
        Navigator::closeScreen(topScreen());
        Navigator::closeScreen(topScreen());
    }
    // One page for each of the seven cases; a larger number would mean that a tap built a page
    // twice.
    EXPECT_EQ(opened.size(), 7);
    EXPECT_TRUE(opened.contains("purchaseReturnView 77")) << opened.join('|').toStdString();
    EXPECT_TRUE(opened.contains("salesReturnView 77")) << opened.join('|').toStdString();
    const QString id = InvoiceModel::fromJson(loadModelJson("invoice.json")).id;
    EXPECT_TRUE(opened.contains("pledge " + id + "/" + id)) << opened.join('|').toStdString();

    // A number the backend no longer has: its message, nothing opened.
    apiServer.on("GET", "/invoice/detail/1001", result("Invoice not found", 404));
    BusinessUserTimelineCard *made = card(entry());
    // openLink() is run to its end below, so the top screen can be compared straight away, without
    // waiting.
    QWidget *under = topScreen();
    runTask(made->openLink());
    EXPECT_EQ(toasts.messages().last(), "Invoice not found");
    EXPECT_EQ(topScreen(), under);
    // A reply that cannot be read: the reading error, nothing opened.
    apiServer.on("GET", "/invoice/detail/1001", result(Json{{"invoice", "not a record"}}));
    // The toast of the refused lookup is already recorded, so the new one is found by count and
    // must not repeat the old message.
    const qsizetype shownBefore = toasts.shown().size();
    runTask(made->openLink());
    ASSERT_EQ(toasts.shown().size(), shownBefore + 1);
    EXPECT_EQ(toasts.shown().last().toast.type, CustomToastType::error);
    EXPECT_FALSE(toasts.shown().last().toast.message.isEmpty());
    EXPECT_NE(toasts.shown().last().toast.message, "Invoice not found");
    EXPECT_EQ(topScreen(), under);
}

// The reply is held back for 300 ms so that both clicks fall inside one fetch; the second has to
// be dropped, not queued.
TEST_F(BusinessUserTimelineCardTest, ASecondTapWhileTheDocumentIsFetchedOpensNothingMore)
{
    ScriptedReply slow = result(bundle("BuyBackSales"));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("GET", "/invoice/detail/1001", slow);
    BusinessUserTimelineCard *made = card(entry());
    QWidget *under = topScreen();
    const int before = int(apiServer.requests().size());
    QTest::mouseClick(made->linkLabel(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(made->linkLabel(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(waitUntil([&] { return topScreen() != under; }));
    // Waiting past the reply's delay gives a second fetch or page the time to show itself.
    QTest::qWait(400);
    EXPECT_EQ(int(apiServer.requests().size()), before + 1);
    Navigator::closeScreen(topScreen());
    ASSERT_TRUE(waitUntil([&] { return topScreen() == under; }));

    // Once the page is open, the number opens it again.
    apiServer.on("GET", "/invoice/detail/1001", result(bundle("BuyBackSales")));
    QTest::mouseClick(made->linkLabel(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(waitUntil([&] { return topScreen() != under; }));
    // One request from the double tap and one from this tap make two: the block on further taps is
    // lifted once the fetch is over.
    EXPECT_EQ(int(apiServer.requests().size()), before + 2);
}

} // namespace
} // namespace pos::test
