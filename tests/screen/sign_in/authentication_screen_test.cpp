// The sign-in page's two layouts and how it looks.

#include "screen/sign_in/authentication_screen.h"

#include "screen/sign_in/email_login_screen.h"
#include "support/screenshot.h"
#include "support/sign_in_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;

namespace {

// Shows an AuthenticationScreen at chosen window sizes and reads back where its two halves, the
// illustration and the sign-in form, end up. One test walks widths on both sides of
// kTabletLastWidth and measures the halves; the other puts the form into different states and
// saves pictures. Qt posts layout requests as events, so pending events are run after each resize
// before positions are read.
class AuthenticationScreenTest : public SignInScreenTest
{
};

// Where a widget lies in the screen's coordinates.
QRect placeOf(QWidget *widget, QWidget *screen)
{
    // Mapping the widget's own origin into the screen keeps the two halves comparable even if
    // their parents differ, which geometry() would not.
    return QRect(widget->mapTo(screen, QPoint(0, 0)), widget->size());
}

TEST_F(AuthenticationScreenTest, StacksUpToTheTabletBandsLastWidthAndSitsSideBySideBeyondIt)
{
    AuthenticationScreen screen(&auth);
    screen.resize(1280, 720);
    screen.show();
    QApplication::processEvents();

    struct Case
    {
        int width;
        bool sideBySide;
    };
    // The cases alternate between the layouts, so one live screen has to switch in both directions
    // rather than just come up right at its first size.
    for (const Case c : {Case{1280, true}, Case{kTabletLastWidth, false}, Case{kTabletLastWidth + 1, true},
                         Case{800, false}, Case{1920, true}}) {
        SCOPED_TRACE(c.width);
        screen.resize(c.width, 720);
        QApplication::processEvents();
        EXPECT_EQ(screen.isSideBySide(), c.sideBySide);
        const QRect picture = placeOf(screen.illustration(), &screen);
        const QRect form = placeOf(screen.form(), &screen);
        if (c.sideBySide) {
            // Three fifths beside two fifths.
            EXPECT_LT(picture.right(), form.left());
            // A width of 1280 split into 768 and 512 gives 768 / 1280 = 0.6; the margin of 0.03
            // absorbs rounding and small gaps.
            EXPECT_NEAR(double(picture.width()) / (picture.width() + form.width()), 0.6, 0.03);
        } else {
            // The picture in a 16:9 box above the form.
            EXPECT_LE(picture.bottom(), form.top());
            EXPECT_NEAR(double(picture.height()) / picture.width(), 9.0 / 16.0, 0.01);
        }
        // The form's controls stay reachable in both.
        EXPECT_TRUE(screen.findChild<QLineEdit *>(QStringLiteral("emailField"))->isVisible());
        EXPECT_TRUE(screen.findChild<QPushButton *>(QStringLiteral("submitButton"))->isVisible());
    }
}

TEST_F(AuthenticationScreenTest, Screenshots)
{
    AuthenticationScreen screen(&auth);
    screen.resize(1280, 720);
    screen.show();
    EXPECT_FALSE(saveScreenshot(&screen, QStringLiteral("sign_in_authentication_sign_in")).isEmpty());

    clickButton(&screen, "modeSwitchButton");
    typeInto(&screen, "emailField", QStringLiteral("owner@shop"));
    typeInto(&screen, "passwordField", QStringLiteral("123"));
    EXPECT_TRUE(screen.form()->isSignUp());
    EXPECT_FALSE(saveScreenshot(&screen, QStringLiteral("sign_in_authentication_sign_up")).isEmpty());

    screen.resize(900, 720);
    EXPECT_FALSE(saveScreenshot(&screen, QStringLiteral("sign_in_authentication_stacked")).isEmpty());
}

} // namespace
