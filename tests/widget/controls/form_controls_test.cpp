// The shared form and layout controls, built offscreen and checked as a user sees them: outlines and labels, the
// 3-to-7 label row with its length counter, the price prefix with and without a store, the fixed-size picture,
// the coloured tab bar and the tap-sound controls.

#include "widget/controls/audio_feedback.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/input_widget.h"
#include "widget/controls/text_button_widget.h"
#include "widget/controls/text_field_price_prefix.h"

#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "platform/preferences.h"
#include "provider/authentication.h"
#include "provider/session_preferences.h"
#include "support/isolated/isolated_test.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/busy_indicator.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace pos::test {
namespace {

// The box is returned without a parent, so the widget it is handed to has to adopt it.
QComboBox *combo(const QStringList &items)
{
    auto *box = new QComboBox;
    box->addItems(items);
    return box;
}

// Code and symbol are separate so that a test can leave the symbol empty and see the code used in
// its place.
StoreModel storeWith(const QString &code, const QString &symbol)
{
    StoreModel store;
    store.id = QStringLiteral("store-1");
    store.currencyCode = code;
    store.currencySymbol = symbol;
    return store;
}

TEST(DropDownWidgetTest, WithoutALabelItIsAnOutlinedBoxOfTheGivenHeightHoldingAFramelessControl)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *plain = new DropDownWidget(combo({QStringLiteral("Customer"), QStringLiteral("Staff")}));
    layout->addWidget(plain);
    row.resize(400, 80);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    EXPECT_EQ(plain->label(), nullptr);
    EXPECT_EQ(plain->findChild<QLabel *>(), nullptr);
    // The row is 80 high, so a height of 40 shows that the box keeps its own height and does not
    // stretch with the row.
    EXPECT_EQ(plain->height(), 40);
    EXPECT_FALSE(plain->control()->hasFrame());
    // The grey outline on the left edge, half-way down.
    const QImage shown = plain->grab().toImage();
    // White has a lightness of 255, so a value below 200 at the left edge means that a line was
    // drawn there. Row 20 is half of the 40 and stays clear of the corners.
    EXPECT_LT(shown.pixelColor(0, 20).lightness(), 200);
    // The control still works.
    plain->control()->setCurrentIndex(1);
    EXPECT_EQ(plain->control()->currentText(), QStringLiteral("Staff"));
}

TEST(DropDownWidgetTest, ALabelSitsInTheOutlineAndTheColouredLabelFieldIsOnlyAsWideAsItsContent)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *flexible = new DropDownWidget(combo({QStringLiteral("All")}), QStringLiteral("Cart Type"));
    auto *coloured =
        new DropDownWidget(combo({QStringLiteral("Sales")}), QStringLiteral("Status"), QColor(Qt::darkGreen), true, 56);
    layout->addWidget(flexible);
    layout->addWidget(coloured);
    row.resize(900, 100);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    ASSERT_NE(flexible->label(), nullptr);
    EXPECT_EQ(flexible->label()->text(), QStringLiteral("Cart Type"));
    EXPECT_EQ(coloured->boxHeight(), 56);
    EXPECT_GT(coloured->height(), 56); // the label reaches above the box
    EXPECT_EQ(coloured->label()->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
    EXPECT_NE(flexible->label()->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
    EXPECT_EQ(flexible->control()->palette().color(QPalette::ButtonText), getPrimaryColor());
    // The flexible one takes the room; the coloured one keeps to its content.
    EXPECT_GT(flexible->width(), coloured->width() * 2);
    // The row is 900 wide and has room to spare, so staying within the size hint shows that this
    // field refuses the extra width.
    EXPECT_LE(coloured->width(), coloured->sizeHint().width());
}

TEST(InputWidgetTest, LabelAndFieldShareTheRowThreeToSevenAndTheCounterFollowsTheMaximumLength)
{
    InputWidgetOptions options;
    options.maxLength = 6;
    options.hideText = true;
    options.keyboardType = KeyboardType::number;
    options.leadingIcon = new QLabel(QStringLiteral("%"));
    InputWidget pin(QStringLiteral("PIN"), options);
    // At 1004 wide, a 3 to 7 split gives 300 to the label and 700 to the field, with 4 left for
    // the gap. The tolerance of 3 below allows for rounding.
    pin.resize(1004, 80);
    pin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pin));

    EXPECT_NEAR(pin.label()->width(), 300, 3);
    EXPECT_EQ(pin.field()->echoMode(), QLineEdit::Password);
    ASSERT_NE(pin.counter(), nullptr);
    EXPECT_EQ(pin.counter()->text(), QStringLiteral("0/6"));
    // Eight digits are typed as key presses. The field takes the first six and refuses the other
    // two, and the counter stops at 6/6.
    QTest::keyClicks(pin.field(), QStringLiteral("12345678"));
    EXPECT_EQ(pin.field()->text(), QStringLiteral("123456"));
    EXPECT_EQ(pin.counter()->text(), QStringLiteral("6/6"));
    // The leading icon stands before the field.
    auto *icon = pin.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(icon, nullptr);
    EXPECT_LT(pin.label()->geometry().right(), pin.field()->geometry().left());

    InputWidgetOptions locked;
    // No maximum length is set here, and without one there is no counter at all.
    locked.enabled = false;
    InputWidget name(QStringLiteral("Name"), locked);
    EXPECT_FALSE(name.field()->isEnabled());
    EXPECT_EQ(name.counter(), nullptr);
    EXPECT_EQ(name.field()->echoMode(), QLineEdit::Normal);
}

TEST(TextButtonWidgetTest, PressingRunsTheCallbackAndWithoutOneTheButtonIsDisabled)
{
    int taps = 0;
    TextButtonWidget confirm(QStringLiteral("Confirm"), [&] { ++taps; });
    TextButtonWidget idle(QStringLiteral("Cancel"));
    confirm.show();
    QTest::mouseClick(&confirm, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(confirm.isFlat());
    // A button without a callback would do nothing when pressed, so it shows that by being
    // disabled.
    EXPECT_FALSE(idle.isEnabled());
    EXPECT_EQ(confirm.text(), QStringLiteral("Confirm"));
}

// A session signed out, with empty preferences (nothing is read from the database) and a store given directly.
class PricePrefixTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        // A fatal failure in the base SetUp() ends only that function, so without this check the
        // set-up would carry on with a broken fixture.
        if (HasFatalFailure())
            return;
        AuthenticationServices services;
        // A plain pointer, not ownership: auth must outlive the session.
        services.auth = &auth;
        DocumentDatabaseOptions options;
        options.projectId = QStringLiteral("demo-controls");
        options.emulatorHost = QStringLiteral("127.0.0.1:1");
        services.database = std::make_shared<RestDocumentDatabase>(options);
        // The listener is built from a reference to the database, so the database has to be
        // created first.
        services.listener = std::make_shared<PollingDocumentListener>(*services.database);
        services.preferences =
            std::make_shared<LocalSessionPreferences>(Preferences(home.filePath(QStringLiteral("prefs.ini"))));
        services.machineId = [] { return QStringLiteral("machine-1"); };
        // The services are moved into the provider, and from here on the tests work through
        // session alone.
        session = std::make_unique<AuthenticationProvider>(std::move(services));
    }

    void TearDown() override
    {
        // The session goes first because it holds a pointer to auth, which must still be there
        // while it is destroyed. If SetUp() stopped early, session is null and reset() does
        // nothing.
        session.reset();
        IsolatedTest::TearDown();
    }

    std::unique_ptr<AuthenticationProvider> session;
};

TEST_F(PricePrefixTest, ShowsTheStoresSymbolReadOnceAndNothingWithoutAStore)
{
    {
        // No store: nothing shown, no room taken before the field.
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        // With margins and spacing at zero, the field starts at x 0 exactly when the hidden prefix
        // takes no room.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *prefix = new TextFieldPricePrefix(session.get());
        auto *field = new QLineEdit;
        layout->addWidget(prefix);
        layout->addWidget(field);
        row.resize(300, 40);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        EXPECT_TRUE(prefix->text().isEmpty());
        EXPECT_FALSE(prefix->isVisible());
        EXPECT_EQ(field->x(), 0);
    }

    // The store is set before the prefix is built, since the prefix reads the symbol once, at
    // construction.
    session->updateStore(storeWith(QStringLiteral("GBP"), QStringLiteral("£")));
    TextFieldPricePrefix prefix(session.get());
    EXPECT_EQ(prefix.text(), QStringLiteral("£"));
    EXPECT_EQ(prefix.palette().color(QPalette::WindowText), QColor(Qt::black));
    // A later change of the store is not followed.
    session->updateStore(storeWith(QStringLiteral("EUR"), QStringLiteral("€")));
    EXPECT_EQ(prefix.text(), QStringLiteral("£"));
    // A prefix built after the change does pick up the new symbol, so the old one above is held by
    // that widget and not by the session.
    EXPECT_EQ(TextFieldPricePrefix(session.get()).text(), QStringLiteral("€"));
    // A code without a symbol shows the code.
    EXPECT_EQ(TextFieldPricePrefix::prefixFor(storeWith(QStringLiteral("XYZ"), QString())), QStringLiteral("XYZ"));
}

TEST(FixedSizeNetworkImageTest, FiftySquareStretchedWithThePlaceholderWhileLoading)
{
    QTemporaryDir cache;
    // The cache is a single instance shared across the process. Clearing its memory and giving it
    // an empty folder makes the picture come from the server, so that the loading state can be
    // seen.
    NetworkImageCache::instance().clearMemory();
    NetworkImageCache::instance().setDiskCacheDirectory(cache.path());
    RecordingHttpServer server;
    ASSERT_NE(server.start(), 0);
    QImage wide(10, 2, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QByteArray png;
    // The buffer writes into png, so the picture is encoded in memory and no image file is needed.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    ScriptedReply reply;
    reply.body = png;
    reply.contentType = "image/png";
    // Holds the reply back long enough for the placeholder to be checked before the picture
    // arrives.
    reply.delay = std::chrono::milliseconds(200);
    server.on(QStringLiteral("GET"), QStringLiteral("/wide.png"), reply);

    FixedSizeNetworkImage image(server.baseUrl() + QStringLiteral("wide.png"));
    image.show();
    EXPECT_EQ(image.size(), QSize(50, 50));
    EXPECT_EQ(image.state(), NetworkImage::State::loading);
    EXPECT_EQ(image.grab().toImage().pixelColor(2, 2), QColor(0xe0, 0xe0, 0xe0));
    ASSERT_TRUE(waitUntil([&] { return image.state() == NetworkImage::State::loaded; }));
    // Stretched: the 10 by 2 picture fills the whole box.
    const QImage shown = image.grab().toImage();
    // If the proportions were kept, 10 by 2 in a box of 50 would be drawn 50 by 10, on rows 20 to
    // 29. Red on rows 2 and 47 is therefore possible only when the picture is stretched.
    EXPECT_EQ(shown.pixelColor(25, 2), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(25, 47), QColor(Qt::red));

    FixedSizeNetworkImage broken(QStringLiteral("not an address"));
    // Checked without a wait: text that is no address has to fail straight away, before any
    // request.
    EXPECT_EQ(broken.state(), NetworkImage::State::failed);
}

TEST(ColoredTabBarTest, TheBarIsDrawnOnItsColourWithTheButtonAtTheRightEnd)
{
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Items"));
    tabs->addTab(QStringLiteral("Offers"));
    // Measured before the tab bar is handed over, to show that the coloured bar asks for the same
    // size as the tabs alone and does not count the button.
    const QSize tabsHint = tabs->sizeHint();
    int pressed = 0;
    ColoredTabBar bar(QColor(0xe3, 0xf2, 0xfd), tabs,
                      ColoredTabBar::TrailingButton{QIcon(), QStringLiteral("Add Note"), [&] { ++pressed; }});
    EXPECT_EQ(bar.sizeHint(), tabsHint);
    bar.resize(700, tabsHint.height() + 8);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_NE(bar.trailingButton(), nullptr);
    // right() is the last pixel inside the button, hence the extra 1. In a bar 700 wide the button
    // ends at pixel 691, and 700 - 691 - 1 leaves 8.
    EXPECT_EQ(bar.width() - bar.trailingButton()->geometry().right() - 1, 8);
    // Three pixels from the right edge lies within that gap of 8, so nothing but the bar's own
    // colour can be there.
    EXPECT_EQ(bar.grab().toImage().pixelColor(bar.width() - 3, 1), QColor(0xe3, 0xf2, 0xfd));
    QTest::mouseClick(bar.trailingButton(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);

    ColoredTabBar plain(Qt::white, new QTabBar);
    EXPECT_EQ(plain.trailingButton(), nullptr);
}

// The tap sound is the platform's; here it only records that it was started, and in what order.
class AudioFeedbackTest : public ::testing::Test
{
protected:
    // Replaces the tap sound for the whole process with one that writes to events. The entry is
    // made before the throw, so a sound that fails is still seen to have been started.
    void SetUp() override
    {
        setTapSound([this] {
            events.append(QStringLiteral("sound"));
            if (soundThrows)
                throw std::runtime_error("no audio device");
        });
    }
    // The installed function captures this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { setTapSound({}); }

    // One list for sounds and actions, so that comparing it checks their order as well as their
    // number.
    QStringList events;
    bool soundThrows = false;
};

TEST_F(AudioFeedbackTest, EachControlStartsTheSoundThenRunsItsActionAndSurvivesAThrowingOne)
{
    bool actionThrows = false;
    // Writes its entry before it throws, like the sound. It refers to local variables declared
    // before screen, so the controls that hold it are destroyed first.
    const auto action = [&] {
        events.append(QStringLiteral("action"));
        if (actionThrows)
            throw std::runtime_error("action failed");
    };
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    auto *button = new AudioFeedBackElevatedButton(action, QStringLiteral("Save Changes"));
    auto *inkWell = new AudioFeedBackInkWell(action, new QLabel(QStringLiteral("Tile")));
    auto *plus =
        new CartAudioFeedbackFloatingActionButton(action, QApplication::style()->standardIcon(QStyle::SP_ArrowUp));
    auto *minus =
        new CartAudioFeedbackFloatingActionButton(action, QApplication::style()->standardIcon(QStyle::SP_ArrowDown));
    layout->addWidget(button);
    layout->addWidget(inkWell);
    layout->addWidget(plus);
    layout->addWidget(minus);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // The two buttons are of the same class and run the same action, yet they must be told apart
    // when they stand on one screen.
    EXPECT_NE(plus->tag(), minus->tag());

    // The minus button is left out because it is of the same class as plus.
    const std::vector<QWidget *> controls{button, inkWell, plus};
    for (QWidget *control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        events.clear();
        actionThrows = false;
        soundThrows = false;
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(events, (QStringList{QStringLiteral("sound"), QStringLiteral("action")}));

        // A throwing action: the sound still plays, nothing escapes, and the next tap works.
        events.clear();
        actionThrows = true;
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(events, (QStringList{QStringLiteral("sound"), QStringLiteral("action")}));
        // Cleared before the next round so that only the sound throws there, and a failure points
        // to one cause.
        actionThrows = false;
        // A sound that cannot start still lets the action run.
        events.clear();
        soundThrows = true;
        QTest::mouseClick(control, Qt::LeftButton);
        // The sound's exception has to be caught before the action is reached, or the list would
        // end after the first entry.
        EXPECT_EQ(events, (QStringList{QStringLiteral("sound"), QStringLiteral("action")}));
        EXPECT_TRUE(control->isEnabled());
    }
    // Press and release are sent apart because the ripple is checked while the button is still
    // held down.
    QTest::mousePress(inkWell, Qt::LeftButton);
    EXPECT_TRUE(inkWell->isRippling());
    QTest::mouseRelease(inkWell, Qt::LeftButton);
}

// Lays the shared controls out on one form for a picture. The widgets become children of form
// through its layouts and are deleted with it.
TEST(SharedControlsScreenshot, AFormOfTheSharedControls)
{
    QWidget form;
    // The style is tied to the object name, so the white background stays on the form and is not
    // inherited by the controls.
    form.setStyleSheet(QStringLiteral("QWidget#form { background: white; }"));
    form.setObjectName(QStringLiteral("form"));
    auto *layout = new QVBoxLayout(&form);
    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Items"));
    tabs->addTab(QStringLiteral("Offers"));
    layout->addWidget(new ColoredTabBar(QColor(0xe3, 0xf2, 0xfd), tabs,
                                        ColoredTabBar::TrailingButton{QIcon(), QStringLiteral("Add Note"), [] {}}));
    auto *drops = new QHBoxLayout;
    drops->addWidget(new DropDownWidget(combo({QStringLiteral("Customer")})));
    drops->addWidget(new DropDownWidget(combo({QStringLiteral("All")}), QStringLiteral("Cart Type")));
    drops->addWidget(new DropDownWidget(combo({QStringLiteral("Active")}), QStringLiteral("Status"),
                                        QColor(0x2e, 0x7d, 0x32), true, 56));
    layout->addLayout(drops);
    InputWidgetOptions price;
    price.maxLength = 99;
    // This prefix is built from a store directly, so the form needs no session.
    price.leadingIcon = new TextFieldPricePrefix(storeWith(QStringLiteral("GBP"), QStringLiteral("£")));
    layout->addWidget(new InputWidget(QStringLiteral("Price"), price));
    InputWidgetOptions pin;
    pin.maxLength = 6;
    pin.hideText = true;
    auto *pinInput = new InputWidget(QStringLiteral("PIN"), pin);
    pinInput->field()->setText(QStringLiteral("1234"));
    layout->addWidget(pinInput);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new TextButtonWidget(QStringLiteral("Cancel"), [] {}));
    // Has no callback, so the picture shows a disabled text button beside an enabled one.
    buttons->addWidget(new TextButtonWidget(QStringLiteral("Update")));
    buttons->addWidget(new AudioFeedBackElevatedButton([] {}, QStringLiteral("Save Changes")));
    buttons->addWidget(
        new CartAudioFeedbackFloatingActionButton([] {}, QApplication::style()->standardIcon(QStyle::SP_ArrowUp)));
    buttons->addWidget(new FixedSizeNetworkImage(QStringLiteral("none")));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The only item here with a stretch factor, so it fills the height that the controls above
    // leave free.
    layout->addWidget(new LoadingContent, 1);
    form.resize(1280, 720);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The look of the form is not compared with anything. The test fails if the returned result is
    // empty.
    EXPECT_FALSE(saveScreenshot(&form, QStringLiteral("shared_controls")).isEmpty());
}

} // namespace
} // namespace pos::test
