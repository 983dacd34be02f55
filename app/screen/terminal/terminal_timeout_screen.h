#pragma once

// The page of a timed-out terminal: the staff member logged in, a PIN pad to unlock, and a logout button. What
// follows an unlock or a logout reaches the screen through the session.

#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

namespace pos {

class BusyIndicator;
class PinCircles;

class TerminalTimeoutScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalTimeoutScreen(const ScreenContext &services, QWidget *parent = nullptr);

    // The title bar's "Logout".
    QCoro::Task<void> logout();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const ScreenContext *m_services = nullptr;
    PinCircles *m_circles = nullptr;
    BusyIndicator *m_busy = nullptr;
    bool m_checkedShift = false;
};

} // namespace pos
