// The main dashboard: the store's card, the counts that lead to the lists, and the invoice figures of a period
// against a comparison period, with the backend on a loopback server.

#include "screen/dashboard/dashboard_screen.h"
#include "screen/dashboard/invoice_insight_dashboard.h"

#include "support/insight_replies.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "util/clock.h"
#include "widget/controls/line_icons.h"
#include "widget/dashboard/dashboard_charts.h"
#include "widget/dashboard/dashboard_tiles.h"
#include "widget/insights/insight_charts.h"
#include "widget/payment/payment_icons.h"
#include "widget/tiles/elided_label.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include "model/json.h"

namespace pos::test {
namespace {

// Turns a local date and time into milliseconds since the epoch. The result depends on the TZ
// variable, so the fixture sets the zone before the first call.
qint64 local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms)).toMSecsSinceEpoch();
}

// Makes an insights reply for a period and its comparison. Net sales equal sales because the
// returns are 0, and the purchase figures stay at 0 on both sides, which leaves their tiles
// without a change to show.
Json figures(double sales, double salesCompare, qint64 count, qint64 countCompare, Json methods = Json::array(),
             Json methodsCompare = Json::array())
{
    Json json = Json::object();
    // Every figure is written under two keys, the plain one and one ending in Compare: with sales
    // 150 and salesCompare 120 the reply holds "sales" 150 and "salesCompare" 120.
    for (const char *suffix : {"", "Compare"}) {
        const std::string s(suffix);
        const bool compare = !s.empty();
        json["salesCount" + s] = compare ? countCompare : count;
        json["sales" + s] = compare ? salesCompare : sales;
        json["salesReturn" + s] = 0;
        json["netSales" + s] = compare ? salesCompare : sales;
        json["purchaseCount" + s] = 0;
        // Sent as text on purpose, beside figures sent as numbers: the reader has to take both
        // forms.
        json["purchase" + s] = "0";
        json["purchaseReturn" + s] = 0;
        json["netPurchase" + s] = 0;
    }
    // The reply's own dates are zeros, so a heading that shows real days must have taken them from
    // the chosen period and not from here.
    json["from"] = 0;
    json["to"] = 0;
    json["compareFrom"] = 0;
    json["compareTo"] = 0;
    json["paymentMethods"] = std::move(methods);
    json["paymentMethodsCompare"] = std::move(methodsCompare);
    return json;
}

// A fixed Wednesday afternoon in London, a store with its card's details, and working replies on
// both endpoints. Tests that need another answer script the endpoint again before they create the
// widget that asks.
class DashboardTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // Must come before local(), which reads the zone. The date lies in winter, when London's
        // clock equals UTC.
        setEnvironment("TZ", "Europe/London");
        // Wednesday 17 December 2025, 15:00.
        now = local(2025, 12, 17, 15);
        Clock::setNowMsForTesting(now);
        store.id = QStringLiteral("s1");
        store.name = QStringLiteral("High Street Phones");
        store.currencySymbol = QStringLiteral("£");
        store.decimal = 2;
        store.isoCode = QStringLiteral("GB");
        store.trn = QStringLiteral("GB123");
        // The two leading blanks, the trailing one and the ampersand are there for the map search
        // test, which checks how each is encoded.
        store.address = QStringLiteral("  12 High St & Co ");
        store.email = QStringLiteral("shop@example.com");
        store.phone = QStringLiteral("+44 20 7946 0000");
        // The categories come as text and the products as a number. The values also cover the
        // compact form: below a thousand, above it, and zero.
        apiServer.on(
            "GET", "/stores/dashboard/s1",
            insightReply(
                {{"categories", "15000"}, {"products", 1234}, {"staffs", 1500}, {"suppliers", 0}, {"customers", 999}}));
        apiServer.on("GET", "/invoice/insights/s1", insightReply(figures(150, 120, 100, 120)));
    }
    // The window goes first, while the clock and the base fixture its widgets were built on are
    // still in place. The pinned time is then lifted so that it does not reach the next test.
    void TearDown() override
    {
        window.reset();
        Clock::setNowMsForTesting(std::nullopt);
        IsolatedTest::TearDown();
    }

    // Hands the widget to the fixture, which deletes it and any window shown before it. The
    // returned pointer keeps the caller's own type and is valid until the next call or the end of
    // the test.
    template<typename W>
    W *show(W *widget)
    {
        window.reset(widget);
        window->resize(1280, 1000);
        window->show();
        return widget;
    }

    static QStringList titles(const StoreInsightDashboardComponent *counts)
    {
        QStringList texts;
        for (const StoreInsightCardDashboardComponent *card : counts->cards())
            texts.append(card->titleLabel()->text() + QStringLiteral(" / ") + card->subtitleLabel()->text());
        return texts;
    }

    // One text for each visible tile, with "-" for a tile that has no chip. Visibility is judged
    // relative to the root, so this works for components that are never shown on screen, and an
    // empty list means that no tiles are drawn at all.
    static QStringList chips(const QWidget *root)
    {
        QStringList texts;
        for (const InvoiceInsightCardDashboardComponent *tile :
             root->findChildren<InvoiceInsightCardDashboardComponent *>())
            if (tile->isVisibleTo(root))
                texts.append(tile->changeChip() ? tile->changeChip()->text() : QStringLiteral("-"));
        return texts;
    }

    // The insight components get their time from a lambda that reads this member, so the value
    // must be in place before they are created.
    qint64 now = 0;
    StoreModel store;
    // The screens keep a pointer to their context: the fixture owns it, and it outlives the window.
    const ScreenContext noContext;
    // Declared after the context, and members are destroyed in reverse order, so the window goes
    // before the context it points to.
    std::unique_ptr<QWidget> window;
};

// Covers the cards before and after the reply and the page each one leads to.
TEST_F(DashboardTest, CountsInCompactFormLeadToTheirLists)
{
    // The delay keeps the reply away long enough for the zero state to be read right after
    // construction. With an immediate reply that first check would depend on timing.
    ScriptedReply slow = insightReply(
        {{"categories", "15000"}, {"products", 1234}, {"staffs", 1500}, {"suppliers", 0}, {"customers", 999}},
        std::chrono::milliseconds(300));
    apiServer.on("GET", "/stores/dashboard/s1", slow);
    QList<int> switched;
    auto *dashboard = show(new DashboardScreen(
        store, [&](int page) { switched.append(page); }, noContext));
    StoreInsightDashboardComponent *counts = dashboard->storeInsights();
    EXPECT_EQ(titles(counts), (QStringList{"0 Products / in 0 Categories", "0 Customers / onboarded",
                                           "0 Staffs / on duty", "0 Suppliers / refilling inventory"}));
    ASSERT_TRUE(waitUntilDrawn([&] { return counts->hasSettled(); }));
    // From a thousand on the counts are shortened: 1234 becomes 1.2K, 1500 becomes 1.5K and 15000
    // becomes 15K, with no ".0". 999 stays whole.
    EXPECT_EQ(titles(counts), (QStringList{"1.2K Products / in 15K Categories", "999 Customers / onboarded",
                                           "1.5K Staffs / on duty", "0 Suppliers / refilling inventory"}));
    // The cards stand in the order products, customers, staffs, suppliers, and they ask for pages
    // 3, 5, 7 and 6. The numbers are not in sequence, so a page cannot be derived from a card's
    // position.
    for (StoreInsightCardDashboardComponent *card : counts->cards())
        QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(switched, (QList<int>{3, 5, 7, 6}));
    ASSERT_TRUE(waitUntilDrawn([&] { return dashboard->invoiceInsights()->hasSettled(); }));
    // A condition that is never true makes this a plain pause that leaves time for the charts to
    // finish drawing before the picture is taken. Its result is ignored.
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(window.get(), QStringLiteral("main_dashboard"));
}

// A failed request is said to be one as the lists say it, in place of zeros that would pass for figures.
TEST_F(DashboardTest, AFailedRequestSaysSoInPlaceOfZeroFigures)
{
    // Collects the title before the message because the names are searched in that order. Labels
    // hidden within the root are passed over, so a failure panel that exists but is not in use
    // adds nothing.
    const auto failureTexts = [](const QWidget *root) {
        QStringList texts;
        for (const char *name : {"gridFailureTitle", "gridFailureMessage"})
            for (const QLabel *label : root->findChildren<QLabel *>(QString::fromLatin1(name)))
                if (label->isVisibleTo(root))
                    texts.append(label->text());
        return texts;
    };
    apiServer.on("GET", "/stores/dashboard/s1", insightFailure("Store not found"));
    // No callback for switching pages is needed, since no card is tapped. The component sits on
    // the stack and asks for its figures without being shown.
    StoreInsightDashboardComponent counts(store, {});
    ASSERT_TRUE(waitUntilDrawn([&] { return counts.hasSettled(); }));
    EXPECT_EQ(failureTexts(&counts), (QStringList{"Something went wrong !", "Store not found"}));
    EXPECT_TRUE(counts.cards().isEmpty());

    // The same rule for the invoice figures. The reply is set before the component is created
    // because the first request goes out without further prompting.
    apiServer.on("GET", "/invoice/insights/s1", insightFailure("Insights are off"));
    InvoiceInsightDashboardComponent insights(store, [this] { return now; });
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    EXPECT_EQ(failureTexts(&insights), (QStringList{"Something went wrong !", "Insights are off"}));
    // No chips at all, not even "-": the tiles themselves are gone. While a reply is pending there
    // are eight "-" instead.
    EXPECT_TRUE(chips(&insights).isEmpty());
}

// A reply that arrives with a good status but cannot be read is treated like a refusal: title and
// message take the place of the figures, and nothing is shown as a toast.
TEST_F(DashboardTest, AnUnreadableReplyIsSaidToBeOneInPlaceOfItsFigures)
{
    const auto failureTexts = [](const QWidget *root) {
        QStringList texts;
        for (const char *name : {"gridFailureTitle", "gridFailureMessage"})
            for (const QLabel *label : root->findChildren<QLabel *>(QString::fromLatin1(name)))
                if (label->isVisibleTo(root))
                    texts.append(label->text());
        return texts;
    };
    // "many" is text that is not a number, unlike the "15000" of the fixture, which is accepted.
    apiServer.on("GET", "/stores/dashboard/s1", insightReply({{"products", "many"}}));
    StoreInsightDashboardComponent counts(store, {});
    ASSERT_TRUE(waitUntilDrawn([&] { return counts.hasSettled(); }));
    const QStringList said = failureTexts(&counts);
    // Fatal, because the entries are read by index below. The joined texts tell what was found if
    // the number is wrong.
    ASSERT_EQ(said.size(), 2) << said.join("|").toStdString();
    EXPECT_EQ(said.at(0), "Something went wrong !");
    EXPECT_FALSE(said.at(1).isEmpty());
    // No zero cards to pass for counts, and no bare toast of the reader's message.
    EXPECT_TRUE(counts.cards().isEmpty());
    EXPECT_FALSE(toasts.messages().contains(said.at(1)));

    // Figures first, then a reply with a count that is not an integer: the message in their place, not the older
    // figures.
    InvoiceInsightDashboardComponent insights(store, [this] { return now; });
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    EXPECT_EQ(insights.shown().sales, 150);
    Json broken = figures(150, 120, 100, 120);
    // Counts must be whole numbers. A fraction is not cut here, as it is for quantities in the
    // customer panels; it makes the whole reply unreadable, and the message names the key.
    broken["salesCount"] = 2.5;
    apiServer.on("GET", "/invoice/insights/s1", insightReply(broken));
    // Choosing another comparison is what sends the second request. The wait after it has a
    // meaning only because the component stops being settled as soon as the choice is made.
    insights.chooseComparison(1);
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    const QStringList figuresSaid = failureTexts(&insights);
    ASSERT_EQ(figuresSaid.size(), 2) << figuresSaid.join("|").toStdString();
    EXPECT_EQ(figuresSaid.at(0), "Something went wrong !");
    EXPECT_TRUE(figuresSaid.at(1).contains("salesCount")) << figuresSaid.at(1).toStdString();
    EXPECT_TRUE(chips(&insights).isEmpty());
    // The 150 drawn before must not survive in the model either: it is back at zero, though no
    // tile shows that zero.
    EXPECT_EQ(insights.shown(), InvoiceInsightsModel::zero());
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join("|").toStdString();
}

// Checks the shape of the count cards at three widths, then compares the icons pixel by pixel with
// freshly drawn ones.
TEST_F(DashboardTest, TheCountCardsKeepTheirShapeAndTheirIcons)
{
    // Eight methods, given for both periods, because the section appears only when both have some.
    Json paidBy = Json::array();
    for (const char *name :
         {"Cash", "Debit Card", "Credit Card", "Cheque", "Bank Direct", "UPI (India)", "Paypal", "Gift Card"})
        paidBy.push_back({{"_id", name}, {"count", 12}, {"total", 40}});
    apiServer.on("GET", "/invoice/insights/s1", insightReply(figures(150, 120, 100, 120, paidBy, paidBy)));
    auto *dashboard = show(new DashboardScreen(store, {}, noContext));
    StoreInsightDashboardComponent *counts = dashboard->storeInsights();
    ASSERT_TRUE(waitUntilDrawn([&] { return counts->hasSettled() && dashboard->invoiceInsights()->hasSettled(); }));
    for (int width : {1280, 900, 1600}) {
        SCOPED_TRACE(width);
        window->resize(width, 1000);
        // 16:9 each, side by side in one row of equal widths (give or take the pixel a share leaves over).
        QStringList sizes;
        // Retried until it holds, since a resize may need several layout passes. The sizes are
        // collected anew on each try, so a failure prints the last state.
        EXPECT_TRUE(waitUntil([&] {
            sizes.clear();
            bool shaped = counts->cards().size() == 4;
            for (const StoreInsightCardDashboardComponent *card : counts->cards()) {
                sizes.append(QStringLiteral("%1x%2@%3").arg(card->width()).arg(card->height()).arg(card->y()));
                // The tolerance of 16 is one pixel of height after multiplying out. A card 300
                // wide should be 168.75 high; at 169 the difference is 2704 less 2700, which is 4,
                // and passes.
                shaped = shaped && std::abs(card->height() * 16 - card->width() * 9) <= 16 &&
                         std::abs(card->width() - counts->cards().first()->width()) <= 1 &&
                         card->y() == counts->cards().first()->y();
            }
            return shaped;
        })) << sizes.join(" ").toStdString();
    }
    window->resize(1280, 1000);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    saveScreenshot(window.get(), QStringLiteral("main_dashboard_cards_and_payment_icons"));
    window->resize(1280, 2000);
    // A value far beyond the end, which the scroll bar limits to its maximum, so the page ends up
    // at the bottom whatever its height.
    dashboard->findChild<QScrollArea *>("dashboardScroll")->verticalScrollBar()->setValue(10000);
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(window.get(), QStringLiteral("main_dashboard_payment_methods"));
    // The suppliers' card leads with the white delivery truck.
    const QImage truck = lineIcon(LineIcon::truck, Qt::white).pixmap(32, 32).toImage();
    const QLabel *icon = counts->cards().at(3)->findChild<QLabel *>("cardIcon");
    ASSERT_NE(icon, nullptr);
    // The label's pixmap may be stored in another image format than the icon's, and images of
    // different formats do not compare equal, so one is converted first.
    EXPECT_EQ(icon->pixmap().toImage().convertToFormat(truck.format()), truck);

    // Payment methods by their exact name; any other name, a different case included, is banknotes in cyan.
    const struct
    {
        const char *name;
        PaymentIcon icon;
        QColor colour;
    } methods[] = {
        {"Cash", PaymentIcon::cash, QColor(0x4C, 0xAF, 0x50)},
        {"Debit Card", PaymentIcon::card, QColor(0xF4, 0x43, 0x36)},
        {"Credit Card", PaymentIcon::card, QColor(0x21, 0x96, 0xF3)},
        {"Cheque", PaymentIcon::document, QColor(0xFF, 0x98, 0x00)},
        {"Bank Direct", PaymentIcon::bank, QColor(0x00, 0x96, 0x88)},
        {"UPI (India)", PaymentIcon::scanner, QColor(Qt::black)},
        {"Paypal", PaymentIcon::coin, QColor(0xE9, 0x1E, 0x63)},
        {"Gift Card", PaymentIcon::cash, QColor(0x00, 0xBC, 0xD4)},
        {"cash", PaymentIcon::cash, QColor(0x00, 0xBC, 0xD4)},
    };
    // Each card is built directly from a payment that has only its id set: icon and colour follow
    // from that name alone.
    for (const auto &method : methods) {
        SCOPED_TRACE(method.name);
        Payment payment;
        payment.id = QString::fromLatin1(method.name);
        PaymentMethodCardComponent card(store, payment);
        const QImage expected = paymentIcon(method.icon, method.colour).pixmap(28, 28).toImage();
        const QLabel *shown = card.findChild<QLabel *>("paymentIcon");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixmap().toImage().convertToFormat(expected.format()), expected);
    }
}

// Covers the tax line by country, the address of the map search, and what the card's two buttons
// open.
TEST_F(DashboardTest, TheStoreCardAndItsLinks)
{
    EXPECT_EQ(StoreInfoDashboardComponent::taxLine(store), "TRN GB123");
    StoreModel india = store;
    india.isoCode = QStringLiteral("IN");
    // The caption depends on the country code: GSTIN for IN and TRN for the others tried here, an
    // empty code included.
    EXPECT_EQ(StoreInfoDashboardComponent::taxLine(india), "GSTIN GB123");
    StoreModel none = store;
    none.isoCode.clear();
    EXPECT_EQ(StoreInfoDashboardComponent::taxLine(none), "TRN GB123");

    // Set before the address is built, as the search address is put in front of the encoded text.
    setEnvironment("POS_MAP_SEARCH_URL", "https://maps.example.invalid/search?q=");
    // Blanks become "+" before the trim, so the leading ones stay; "&" is encoded.
    EXPECT_EQ(StoreInfoDashboardComponent::mapSearchAddress(store.address),
              "https://maps.example.invalid/search?q=++12+High+St+%26+Co+");
    // Stands in for the desktop while it is alive and records what is asked for, so the clicks
    // below open no browser or mail program.
    RecordingUrlOpener opener;
    StoreInfoDashboardComponent card(store);
    EXPECT_EQ(card.taxLabel()->text(), "TRN GB123");
    card.addressButton()->click();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(), "https://maps.example.invalid/search?q=++12+High+St+%26+Co+");
    card.emailButton()->click();
    EXPECT_EQ(opener.opened.last(), "mailto:shop@example.com");
}

// Starts with the bare percentage rule, then follows one component from its empty state through
// today's comparison to this week's.
TEST_F(DashboardTest, FiguresWithTheirChangeAndTheComparisonPeriods)
{
    // The change is taken against the comparison and rounded to a whole percent: 30 of 120 is 25,
    // and -20 of 120 is -16.67, hence -17. Against 0 there is no ratio, so no value is returned
    // and the tile has no chip.
    EXPECT_EQ(InvoiceInsightDashboardComponent::percentChange(150, 120), 25);
    EXPECT_EQ(InvoiceInsightDashboardComponent::percentChange(100, 120), -17);
    EXPECT_EQ(InvoiceInsightDashboardComponent::percentChange(125, 100), 25);
    EXPECT_EQ(InvoiceInsightDashboardComponent::percentChange(5, 0), std::nullopt);

    auto *insights = show(new InvoiceInsightDashboardComponent(store, [this] { return now; }));
    // Before the reply: the zero model, no chip against a comparison of 0, and the empty pies.
    EXPECT_EQ(chips(insights), QStringList(8, QStringLiteral("-")));
    ASSERT_TRUE(waitUntilDrawn([&] { return insights->hasSettled(); }));
    // The order of the keys is compared too, not just their presence.
    const RecordedRequest opening = requestsTo(apiServer, "/invoice/insights/s1").last();
    QStringList keys;
    for (const auto &[key, value] : opening.queryItems())
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{"from", "to", "compareFrom", "compareTo"}));
    // The default sets today so far against the whole of yesterday: the period ends at the present
    // moment, 15:00, but the comparison ends at the last millisecond of the 16th.
    EXPECT_EQ(queryOf(opening, "to"), QString::number(now));
    EXPECT_EQ(queryOf(opening, "compareTo"), QString::number(local(2025, 12, 16, 23, 59, 59, 999)));
    // Sales 150 against 120 and a count of 100 against 120; every purchase figure against 0.
    EXPECT_EQ(chips(insights), (QStringList{"-17.0 %", "25.0 %", "-", "25.0 %", "-", "-", "-", "-"}));
    auto *pie = insights->findChild<InvoiceInsightsPieChart *>("InvoiceInsightsPieChart");
    ASSERT_NE(pie, nullptr);
    ASSERT_FALSE(pie->series()->slices().isEmpty());
    // With purchases at 0 the sales are the whole pie.
    EXPECT_EQ(pie->series()->slices().at(0)->label(), "100.00 %");
    // The default reply has no payment methods in either period, so the section is not created.
    EXPECT_EQ(insights->findChild<QWidget *>("paymentMethods"), nullptr);
    EXPECT_EQ(insights->rangeText(), "Wednesday 17 December, 2025 vs Tuesday 16 December, 2025");

    // This week on a Wednesday: from Monday 00:00 to the Sunday before 23:59:59.999.
    insights->chooseComparison(1);
    // Settled again means that the week's request has been answered, so the last recorded request
    // is the one to read.
    ASSERT_TRUE(waitUntilDrawn([&] { return insights->hasSettled(); }));
    const RecordedRequest week = requestsTo(apiServer, "/invoice/insights/s1").last();
    EXPECT_EQ(queryOf(week, "from"), QString::number(local(2025, 12, 15)));
    EXPECT_EQ(queryOf(week, "compareTo"), QString::number(local(2025, 12, 14, 23, 59, 59, 999)));
    EXPECT_EQ(insights->comparisonBox()->currentIndex(), 1);
}

// Two components with different replies: methods in the chosen period alone draw nothing, methods
// in both draw a row each.
TEST_F(DashboardTest, PaymentMethodsShowOnlyWhenBothPeriodsHaveThem)
{
    // Cash has its count and total as text, Debit Card has numbers, and both must be read. Debit
    // Card is listed first on purpose, as the rows below are expected with Cash on top.
    const Json methods = Json::array({{{"_id", "Debit Card"}, {"count", 1234}, {"total", 50}},
                                      {{"_id", "Cash"}, {"count", "3"}, {"total", "12.5"}}});
    apiServer.on("GET", "/invoice/insights/s1", insightReply(figures(150, 120, 1, 1, methods, Json::array())));
    InvoiceInsightDashboardComponent oneSided(store, [this] { return now; });
    ASSERT_TRUE(waitUntilDrawn([&] { return oneSided.hasSettled(); }));
    EXPECT_TRUE(oneSided.findChildren<PaymentMethodCardComponent *>().isEmpty());

    apiServer.on("GET", "/invoice/insights/s1", insightReply(figures(150, 120, 1, 1, methods, methods)));
    // The reply was changed before this component was created, and the earlier one has already
    // settled, so the new reply goes to this one.
    InvoiceInsightDashboardComponent both(store, [this] { return now; });
    ASSERT_TRUE(waitUntilDrawn([&] { return both.hasSettled(); }));
    const auto *shown = both.findChild<QWidget *>("paymentMethods");
    ASSERT_NE(shown, nullptr);
    QStringList rows;
    for (const PaymentMethodCardComponent *card : shown->findChildren<PaymentMethodCardComponent *>())
        rows.append(card->titleLabel()->text() + " " + card->subtitleLabel()->text() + " " +
                    card->countButton()->text() + " " + card->countButton()->toolTip());
    // Counts in a row are shortened like those of the cards, 1234 to 1.2K, while the total keeps
    // its two decimals.
    EXPECT_EQ(rows, (QStringList{"Cash £ 12.50 3 Total Sales using Cash",
                                 "Debit Card £ 50.00 1.2K Total Sales using Debit Card"}));
}

// A name and an amount both too long for a narrow row must be cut within one line, without
// widening the row.
TEST_F(DashboardTest, ALongMethodNameAndTotalEndInAnEllipsisOnOneLineEach)
{
    Payment payment;
    payment.id = QStringLiteral("Store Credit Of The Loyalty Programme For Returning Customers");
    payment.count = 7;
    payment.total = 123456789012.5;
    PaymentMethodCardComponent card(store, payment);
    // A row never asks for more than its icon, the count and an ellipsis or two: the page's half holds it.
    EXPECT_LT(card.minimumSizeHint().width(), 200);
    card.resize(190, 70);
    card.show();
    for (const char *name : {"paymentTitle", "paymentTotal"}) {
        SCOPED_TRACE(name);
        // ElidedLabel has no meta-object of its own: findChild would take any widget of that name for one.
        const auto *label = dynamic_cast<ElidedLabel *>(card.findChild<QWidget *>(QString::fromLatin1(name)));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->maxLines(), 1);
        // Whether a text is cut depends on the label's width, which is settled by the layout after
        // the card is shown. The bounds rule out a label not yet laid out and one that is wider
        // than the card.
        ASSERT_TRUE(waitUntil([&] { return label->width() > 0 && label->width() < 190; }));
        EXPECT_TRUE(label->isElided());
        EXPECT_TRUE(label->displayedText().endsWith(QChar(0x2026))) << label->displayedText().toStdString();
        EXPECT_FALSE(label->displayedText().contains(QLatin1Char('\n')));
    }
    // The whole texts stay readable.
    EXPECT_EQ(card.titleLabel()->text(), payment.id);
    // text() holds the full wording and displayedText() the shortened one; the amount is written
    // without grouping.
    EXPECT_EQ(card.subtitleLabel()->text(), "£ 123456789012.50");
    EXPECT_TRUE(card.titleLabel()->font().bold());
    saveScreenshot(&card, QStringLiteral("main_dashboard_payment_method_elided"));
}

TEST_F(DashboardTest, OnlyTheLatestReplyIsDrawnAndAFailureIsSaid)
{
    // The opening request's reply, with sales of 999, is held back for 600 ms, while the second
    // comes at once. The older answer therefore arrives after the newer one and must be dropped.
    apiServer.onSequence(
        "GET", "/invoice/insights/s1",
        {insightReply(figures(999, 1, 1, 1), std::chrono::milliseconds(600)), insightReply(figures(150, 120, 1, 1))});
    InvoiceInsightDashboardComponent insights(store, [this] { return now; });
    // The first request has to reach the server before the second is sent, or the two could take
    // each other's replies.
    ASSERT_TRUE(apiServer.waitForRequests(1));
    insights.chooseComparison(2);
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    EXPECT_EQ(insights.shown().sales, 150);
    // 900 ms is longer than the delay of the first reply, so by now it has arrived. Without this
    // pause the check would pass before the late reply had any chance to do harm.
    waitUntil([] { return false; }, std::chrono::milliseconds(900));
    EXPECT_EQ(insights.shown().sales, 150);

    apiServer.on("GET", "/invoice/insights/s1", insightFailure("Not allowed"));
    insights.chooseComparison(3);
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    // The failure also clears the model, so the 150 is gone as well as the tiles.
    EXPECT_EQ(insights.shown(), InvoiceInsightsModel::zero());
    EXPECT_TRUE(chips(&insights).isEmpty()) << "no zeros in place of the failure";
    const QList<QLabel *> said = insights.findChildren<QLabel *>(QStringLiteral("gridFailureMessage"));
    // Searches among the labels instead of taking the first, because the component may hold more
    // than one failure message and not each of them need be visible.
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const QLabel *label) {
        return label->isVisibleTo(&insights) && label->text() == QStringLiteral("Not allowed");
    }));
}

// A change of period never shows the old period's figures under the new heading: the zero model stands in, with the
// busy sign, until the new reply is drawn.
TEST_F(DashboardTest, ANewPeriodShowsTheBusySignAndNeverTheOldFigures)
{
    // The reverse of the test above: the first reply comes at once and the second is late, which
    // leaves time to look at the component between the two.
    apiServer.onSequence(
        "GET", "/invoice/insights/s1",
        {insightReply(figures(150, 120, 1, 1)), insightReply(figures(999, 1, 1, 1), std::chrono::milliseconds(600))});
    InvoiceInsightDashboardComponent insights(store, [this] { return now; });
    insights.resize(1000, 800);
    insights.show();
    EXPECT_TRUE(insights.busySign()->isVisibleTo(&insights)) << "busy while the first figures are asked for";
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    EXPECT_FALSE(insights.busySign()->isVisibleTo(&insights));
    EXPECT_EQ(insights.shown().sales, 150);

    insights.chooseComparison(1);
    // Runs what the choice has queued. The new reply is still some 600 ms away, so the checks
    // below see the waiting state.
    QApplication::processEvents();
    // The heading already belongs to the new period, joined with "vs." where the comparison of two
    // single days has "vs".
    EXPECT_TRUE(insights.rangeText().contains(QStringLiteral(" vs. ")));
    EXPECT_TRUE(insights.busySign()->isVisibleTo(&insights));
    EXPECT_EQ(insights.shown(), InvoiceInsightsModel::zero());
    // Eight tiles without a chip: they stay in place while waiting, unlike after a failure, when
    // they are gone.
    EXPECT_EQ(chips(&insights), QStringList(8, QStringLiteral("-")));
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    EXPECT_FALSE(insights.busySign()->isVisibleTo(&insights));
    EXPECT_EQ(insights.shown().sales, 999);
}

// A big store's figures fit the page beside the administration's sidebar at 1280 pixels (its body is 1024 wide):
// every figure is read whole and the page never scrolls sideways.
TEST_F(DashboardTest, ABigStoresFiguresFitTheHomesBodyAt1280Pixels)
{
    const Json methods = Json::array({{{"_id", "Cash"}, {"count", 21034}, {"total", 98210.4}},
                                      {{"_id", "Debit Card"}, {"count", 28967}, {"total", 119236.3}}});
    Json big = figures(217446.7, 198001.35, 50001, 48000, methods, methods);
    // Changes the figures of the chosen period alone; the purchases of the comparison stay at 0.
    // The net purchase agrees with the others: 184223.95 less 12001.50 is 172222.45.
    big["purchase"] = "184223.95";
    big["purchaseReturn"] = 12001.5;
    big["netPurchase"] = 172222.45;
    big["salesReturn"] = 10456.25;
    big["purchaseCount"] = 9870;
    apiServer.on("GET", "/invoice/insights/s1", insightReply(big));
    // Not passed to show(), which would size the window to 1280. The width of the body has to be
    // set before the page is first laid out.
    auto *dashboard = new DashboardScreen(
        store, [](int) {}, noContext);
    window.reset(dashboard);
    window->resize(1024, 720);
    window->show();
    ASSERT_TRUE(waitUntilDrawn([&] { return dashboard->invoiceInsights()->hasSettled(); }));
    QApplication::processEvents();
    auto *scroll = dashboard->findChild<QScrollArea *>(QStringLiteral("dashboardScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the page is " << scroll->widget()->width() << " wide";
    QStringList values;
    for (const QLabel *value : dashboard->findChildren<QLabel *>(QStringLiteral("insightCardValue"))) {
        values << value->text();
        // A label narrower than its own text would be cut off, so its width is compared with what
        // the font needs. The next check maps its right edge into the window, which also catches a
        // figure that is complete but lies outside the page.
        EXPECT_GE(value->width(), value->fontMetrics().horizontalAdvance(value->text())) << value->text().toStdString();
        EXPECT_LE(value->mapTo(window.get(), QPoint(value->width(), 0)).x(), 1024) << value->text().toStdString();
    }
    // Proves that the loop had labels to look at: if none were found under that name, its checks
    // would pass without testing anything.
    EXPECT_TRUE(values.contains(QStringLiteral("£ 217446.70")));
    saveScreenshot(window.get(), QStringLiteral("main_dashboard_big_store_1024"));
}

// Follows the dialog from opening, through an attempt with one range missing, to the request for
// two ranges.
TEST_F(DashboardTest, TheCustomComparisonNeedsBothRanges)
{
    InvoiceInsightDashboardComponent insights(store, [this] { return now; });
    ASSERT_TRUE(waitUntilDrawn([&] { return insights.hasSettled(); }));
    // Entry 5 opens the dialog instead of asking for figures. The index stays at 0 until both
    // ranges are accepted, so an abandoned dialog leaves the old comparison in force.
    insights.chooseComparison(5);
    CustomComparisonDialog *dialog = insights.customDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(insights.comparisonIndex(), 0);
    EXPECT_EQ(dialog->firstButton()->text(), "Select 1st Date Range");
    dialog->setFirstRange(PickedDays{QDate(2025, 5, 1), QDate(2025, 5, 7)});
    EXPECT_EQ(dialog->firstButton()->text(), "Thursday 01 May, 2025 to\nWednesday 07 May, 2025");
    dialog->compare();
    EXPECT_EQ(toasts.messages().last(), "Please select 1st and 2nd date ranges !");
    // The refused attempt keeps the dialog open with its first range, so the user only has to add
    // the second.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(insights.comparisonIndex(), 0);
    dialog->setSecondRange(PickedDays{QDate(2025, 4, 1), QDate(2025, 4, 7)});
    dialog->compare();
    EXPECT_EQ(insights.comparisonIndex(), 5);
    // The picked days are whole days: a range that ends on 7 May runs to the last millisecond of
    // that day.
    EXPECT_EQ(insights.periods().period.to, local(2025, 5, 7, 23, 59, 59, 999));
    EXPECT_EQ(insights.periods().comparison.to, local(2025, 4, 7, 23, 59, 59, 999));
    // The request goes out after compare() has returned, and until then the last recorded one is
    // still the opening request, so the value is polled. Its start is midnight on 1 April, the
    // first day of the second range.
    ASSERT_TRUE(waitUntil([&] {
        return queryOf(requestsTo(apiServer, "/invoice/insights/s1").last(), "compareFrom") ==
               QString::number(local(2025, 4, 1));
    }));
}

} // namespace
} // namespace pos::test
