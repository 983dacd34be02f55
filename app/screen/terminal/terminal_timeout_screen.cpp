/*
 * Shows the page of a timed-out terminal, with the logged-in member's photo and name, a PIN pad
 * and a logout button. The pad is given the shared context, and the page only mirrors the unlock
 * bloc's digits and loading state in its circles and busy indicator. Logging out asks the backend
 * first and falls back to ending the session on this machine when that is refused or fails. The
 * page never navigates by itself.
 */
#include "screen/terminal/terminal_timeout_screen.h"

#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "platform/cloud_service.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_icons.h"
#include "util/api/refusal_text.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <stdexcept>

namespace pos {

// Builds the page once from the session as it stands now. The context is kept as a pointer and has
// to outlive the page.
TerminalTimeoutScreen::TerminalTimeoutScreen(const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("terminalTimeoutScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("timeoutTitleBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 8, 4);
    // This stretch and the one after the title share the free space, which sets the title between
    // them and pushes the button to the right edge.
    barRow->addStretch();
    auto *title = new QLabel(QStringLiteral("Till Timed Out"), bar);
    title->setObjectName(QStringLiteral("timeoutTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    barRow->addWidget(title);
    barRow->addStretch();
    auto *logoutButton = new QPushButton(terminalIcon(TerminalIcon::logout, Qt::white), QStringLiteral("Logout"), bar);
    logoutButton->setObjectName(QStringLiteral("timeoutLogout"));
    logoutButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #d32f2f; color: white; padding: 6px 12px; }"));
    // The returned task is dropped here; the logout runs on by itself, and its outcome shows as a
    // toast and through the session.
    connect(logoutButton, &QPushButton::clicked, this, [this] { logout(); });
    barRow->addWidget(logoutButton);
    outer->addWidget(bar);

    // Read once: photo and name don't follow a later change of the session's staff. A missing
    // session is treated like a session without staff.
    const std::optional<StaffModel> staff = m_services->session ? m_services->session->staff() : std::nullopt;
    auto *body = new QScrollArea(this);
    body->setObjectName(QStringLiteral("unlockBody"));
    body->setWidgetResizable(true);
    body->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(body);
    content->setAutoFillBackground(true);
    QPalette pale = content->palette();
    pale.setColor(QPalette::Window, QColor(0xe8, 0xf5, 0xe9));
    content->setPalette(pale);
    auto *column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignHCenter);
    // Without a staff member (a timed-out kiosk nobody is logged in to) the photo and name stay empty.
    column->addWidget(makeStaffPhoto(staff ? staff->image.value_or(QString()) : QString(), 60, content), 0,
                      Qt::AlignHCenter);
    auto *name = new QLabel(staff ? staff->name : QString(), content);
    name->setObjectName(QStringLiteral("staffName"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    m_circles = new PinCircles(QColor(0x2e, 0x7d, 0x32), content);
    // Circles and indicator share one place in the column, and the indicator starts hidden so that
    // only the circles show before the first check.
    m_busy = new BusyIndicator(60, Qt::white, content);
    m_busy->setObjectName(QStringLiteral("pinBusy"));
    m_busy->setFixedHeight(60);
    m_busy->hide();
    column->addWidget(m_circles);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new PasswordNumPad(PasswordNumPadType::staffTillUnlock, *m_services, content), 0,
                      Qt::AlignHCenter);
    body->setWidget(content);

    // A widget of its own for the lower part, so that the title bar above keeps the full width of
    // the page.
    auto *lower = new QWidget(this);
    layOutBesidePicture(lower, body);
    outer->addWidget(lower, 1);

    if (m_services->staffUnlockTerminalBloc && !m_services->staffUnlockTerminalBloc->isDisposed()) {
        // Subscribed only after the circles and the indicator exist, because the handlers use both
        // without a null check.
        m_services->staffUnlockTerminalBloc->pinList()
            .subscribe(this, [this](const QList<int> &digits) { m_circles->setCount(static_cast<int>(digits.size())); })
            .release();
        m_services->staffUnlockTerminalBloc->isLoading()
            .subscribe(this,
                       [this](const bool &loading) {
                           m_circles->setVisible(!loading);
                           m_busy->setVisible(loading);
                       })
            .release();
    }
}

// Runs the session check at the first show, not in the constructor, so a page that is built but
// never shown doesn't trigger it. Later shows, such as a return from a minimised window, skip it.
void TerminalTimeoutScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_checkedShift)
        return;
    // Set before the call, so a show event arriving during the check can't start a second one.
    m_checkedShift = true;
    AuthenticationProvider::checkJWTstatus(m_services->session);
}

// Asks the backend to log the member out of this terminal. After the request it uses only locals
// and the watched session, never the page, which may be gone by then.
QCoro::Task<void> TerminalTimeoutScreen::logout()
{
    QPointer<AuthenticationProvider> session(m_services->session);
    // Tells the failures before the request from those after it. Without a terminal or a staff
    // member it stays false, and the user just gets the toast; once the request is under way, any
    // failure also ends the local session.
    bool started = false;
    try {
        if (!session || !session->terminal())
            throw std::runtime_error("No terminal is set up here");
        if (!session->staff())
            throw std::runtime_error("No staff member is logged in");
        // Both ids are copied before the request, as the session may change or disappear while it
        // is out.
        const QString terminalId = session->terminal()->id;
        const QString staffId = session->staff()->id;
        // Set before the await, so that an exception thrown by the request itself already counts
        // as a started logout.
        started = true;
        const ApiResponse reply = co_await api::putLogoutTerminal(terminalId, staffId);
        if (reply.isSuccess()) {
            // The reply's message: "Success" for every success.
            toast(reply.message, 3, true);
            co_return;
        }
        // Says that only this machine is affected, because the backend has refused and the local
        // session is ended further down.
        toast(QStringLiteral("Logged out on this terminal only. ") +
              api::refusalText(reply, QStringLiteral("The logout was refused.")));
    } catch (const CloudError &error) {
        toast(error.message());
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    // Refused or failed: the session on this machine ends all the same, so nobody is left logged in who can't
    // work.
    if (started && session)
        session->endStaffSessionLocally();
}

} // namespace pos
