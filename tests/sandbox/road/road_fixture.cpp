/*
 * Walks real Qt widgets through the steps of a screen test: it prepares environment, theme and
 * main window, presses and types through QTest, and puts the application's look back afterwards.
 * SetUp has to run first, because it saves the palette and font that TearDown restores and creates
 * the window. The input helpers check their target and record a test failure when there is nothing
 * to act on. countAndConfirm chains them into one pass through the till dialog and its PIN prompt.
 */
#include "sandbox/road/road_fixture.h"

#include "screen/terminal/till_config_alert_dialog.h"
#include "support/screenshot.h"
#include "widget/app_theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

namespace pos::test {

void SandboxScreenRoadTest::SetUp()
{
    SandboxRoadTest::SetUp();
    if (HasFatalFailure())
        return;
    setEnvironment("FIRESTORE_EMULATOR_HOST", firestoreHost.toUtf8());
    setEnvironment("POS_FIREBASE_PROJECT_ID", projectId.toUtf8());
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Palette and font are copied before applyAppTheme touches the application, since TearDown
    // hands these copies back for the tests that follow.
    m_palette = app->palette();
    m_font = app->font();
    applyAppTheme(*app);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window = std::make_unique<QMainWindow>();
    window->resize(1280, 720);
}

void SandboxScreenRoadTest::TearDown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The main window is left out because the unique_ptr owns it and deletes it in the reset
        // below.
        if (widget != window.get() && qobject_cast<QDialog *>(widget))
            widget->deleteLater();
    }
    window.reset();
    // deleteLater merely posts an event, so the pending deletions are delivered here; otherwise
    // the dialogs could outlive the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    app->setStyleSheet(QString());
    app->setFont(m_font);
    app->setPalette(m_palette);
    SandboxRoadTest::TearDown();
}

QString SandboxScreenRoadTest::shownToasts() const
{
    return toasts.messages().join(QStringLiteral(" | "));
}

void SandboxScreenRoadTest::shoot(QWidget *what, const QString &name)
{
    QTest::qWait(150);
    EXPECT_FALSE(saveScreenshot(what, name).isEmpty()) << name.toStdString();
}

void SandboxScreenRoadTest::click(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled()) {
        ADD_FAILURE() << "nothing to press: " << (widget ? widget->objectName().toStdString() : "none")
                      << (widget && !widget->isVisible() ? " is hidden" : "")
                      << (widget && !widget->isEnabled() ? " is disabled" : "");
        return;
    }
    // A press activates its window, as the window system does; offscreen nothing else would.
    if (QApplication::activeWindow() != widget->window())
        QApplication::setActiveWindow(widget->window());
    QTest::mouseClick(widget, Qt::LeftButton);
}

void SandboxScreenRoadTest::type(QWidget *widget, const QString &text)
{
    if (!widget || !widget->isVisible()) {
        ADD_FAILURE() << "nothing to type into: " << (widget ? widget->objectName().toStdString() : "none");
        return;
    }
    QTest::keyClicks(widget, text);
}

QWidget *SandboxScreenRoadTest::scannerTarget()
{
    QWidget *target = QApplication::focusWidget();
    return target ? target : QApplication::activeWindow();
}

void SandboxScreenRoadTest::scan(const QString &code)
{
    QWidget *target = scannerTarget();
    if (!target) {
        ADD_FAILURE() << "no window takes the scanner's keys";
        return;
    }
    for (const QChar c : code)
        QTest::keyClick(target, c.toLatin1());
    QTest::keyClick(target, Qt::Key_Return);
}

void SandboxScreenRoadTest::countAndConfirm(TillConfigAlertDialog *dialog, const QList<QPair<QString, QString>> &counts,
                                            const QString &shotName)
{
    ASSERT_NE(dialog, nullptr);
    for (const auto &[key, count] : counts) {
        QLineEdit *field = dialog->countField(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        click(field);
        type(field, count);
    }
    if (!shotName.isEmpty())
        shoot(dialog, shotName);
    click(dialog->findChild<QPushButton *>(QStringLiteral("tillAction")));
    // The prompt opens in response to the press, so it is waited for; if it doesn't show in time,
    // the ASSERT returns before its pointer is used.
    ASSERT_TRUE(waitUntil([&] { return dialog->pinPrompt() != nullptr && dialog->pinPrompt()->isVisible(); }));
    QDialog *prompt = dialog->pinPrompt();
    type(prompt->findChild<QLineEdit *>(QStringLiteral("tillPin")), QStringLiteral("0000"));
    click(prompt->findChild<QPushButton *>(QStringLiteral("tillPinProceed")));
}

} // namespace pos::test
