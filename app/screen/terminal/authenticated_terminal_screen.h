#pragma once

// The frame of every page under "/terminal" once a staff member is logged in: the side menu of the terminal's
// sections, the title bar with the current party, the till's cash and actions, the staff panel and the log-out
// button, and the current branch's page. While the terminal is timed out the time-out screen stands in its place.
// The shell also watches for inactivity and ends a shift of more than 20 hours when first shown.

#include "route/screen_context.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pos {

class CustomAlertDialog;
class FanSideDrawer;
class ShellBranches;

class AuthenticatedTerminalScreen : public QWidget
{
    Q_OBJECT
public:
    AuthenticatedTerminalScreen(ShellBranches *branches, const ScreenContext &services, QWidget *parent = nullptr);
    ~AuthenticatedTerminalScreen() override;

    ShellBranches *branches() const { return m_branches; }
    // The side-menu entry of the location shown.
    int getSelectedIndex() const;
    static int getSelectedIndex(const QString &location);

    // The inactivity watch.
    QTimer *inactivityTimer() const { return m_inactivityTimer; }
    bool isInactivityDialogShown() const { return m_isInactivityDialogShown; }
    CustomAlertDialog *inactivityDialog() const;
    void timerLogic();
    void logUserInput();

    QCoro::Task<bool> checkCartInit();
    QCoro::Task<void> checkJWTstatus();
    void _logOutAlert();
    QCoro::Task<void> openAdmin();
    bool isAdminLoading() const { return m_isAdminLoading; }
    FanSideDrawer *menu() const { return m_menu; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenu();
    void rebuildTitleBar();
    QString cashText() const;
    void refreshCash();
    int titleBarForm() const;
    void refreshContent();
    void onLocationChanged();
    void startTimer();
    void showInactivityDialog();
    // The day's sales of the staff member, handed to `show` as the count and the amount ("-" for each when they
    // can't be had).
    QCoro::Task<void> fillStaffSales(std::function<void(const QString &count, const QString &amount)> show);
    void openTill(int status);
    int timeoutSeconds() const;
    double dialogThreshold() const;

    ShellBranches *m_branches;
    const ScreenContext *m_services = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_shellPage = nullptr;
    QWidget *m_timeoutPage = nullptr;
    QWidget *m_titleBar = nullptr;
    QWidget *m_sideColumn = nullptr;
    QWidget *m_drawerPanel = nullptr;
    FanSideDrawer *m_menu = nullptr;
    QTimer *m_inactivityTimer = nullptr;
    QPointer<CustomAlertDialog> m_inactivityDialog;
    QPointer<QPushButton> m_moveCashButton;
    QPointer<QAction> m_moveCashAction;
    bool m_isLoggingOut = false;
    bool m_isInactivityDialogShown = false;
    bool m_isAdminLoading = false;
    bool m_started = false;
    bool m_cartsChecked = false;
    bool m_wide = false;
    int m_titleBarForm = -1;
};

// The session's current customer or supplier, centred in the title bar; rebuilt at every session change.
class SelectedUserUiInTerminal : public QWidget
{
    Q_OBJECT
public:
    explicit SelectedUserUiInTerminal(const ScreenContext &services, QWidget *parent = nullptr);

private:
    void rebuild();
    const ScreenContext *m_services = nullptr;
};

// The icon of the "Notifications" entry, with 16 pixels of room on its left: black while the entry is selected,
// white otherwise.
class NotificationPrefixIconTerminalScreen : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationPrefixIconTerminalScreen(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

private:
    QLabel *m_bell;
    QColor m_color;
};

} // namespace pos
