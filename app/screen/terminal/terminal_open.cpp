/*
 * Shows a bar with "Log Out" and, in the middle of the page, the button that opens the till
 * dialog. The dialog works with the staff member, terminal and store handed to the constructor,
 * while logging out reads the session at the moment of the click.
 */
#include "screen/terminal/terminal_open.h"

#include "bloc/terminal/terminal_auth_bloc.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/terminal/terminal_icons.h"
#include "screen/terminal/till_config_alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <stdexcept>

namespace pos {

TerminalOpenScreen::TerminalOpenScreen(StaffModel staff, TerminalModel terminal, StoreModel store,
                                       const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_store(std::move(store))
    , m_services(&services)
{
    setObjectName(QStringLiteral("terminalOpenScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 4, 12, 4);
    auto *title = new QLabel(QStringLiteral("Open Till"), bar);
    title->setObjectName(QStringLiteral("openTillTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    title->setFont(titleFont);
    barRow->addWidget(title);
    barRow->addStretch();
    auto *logOutButton = new QPushButton(terminalIcon(TerminalIcon::logout, Qt::white), QStringLiteral("Log Out"), bar);
    logOutButton->setObjectName(QStringLiteral("logOut"));
    logOutButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #b3261e; color: white; font-weight: bold; border-radius: 0; padding: 6px 12px; }"));
    // The task is dropped here, so no caller would see an exception from it; logOut has to handle
    // its errors itself.
    connect(logOutButton, &QPushButton::clicked, this, [this] { logOut(); });
    barRow->addWidget(logOutButton);
    outer->addWidget(bar);

    outer->addStretch();
    auto *open =
        new QPushButton(terminalIcon(TerminalIcon::till, QColor(0x0d, 0x47, 0xa1)), QStringLiteral("Open Till"), this);
    open->setObjectName(QStringLiteral("openTill"));
    // The stored models are passed on at each click together with the status the till is to take,
    // here open.
    connect(open, &QPushButton::clicked, this, [this] {
        showTillConfigAlertDialog(this, m_store, m_terminal, TerminalStatus::open, m_staff, *m_services);
    });
    outer->addWidget(open, 0, Qt::AlignCenter);
    outer->addStretch();
}

// The checks throw inside the try block so that a missing session, staff member or terminal ends
// in the same error handling as a failed logout. They come first because the logout call is meant
// for a session that holds both.
QCoro::Task<void> TerminalOpenScreen::logOut()
{
    try {
        AuthenticationProvider *session = m_services->session;
        if (!session || !session->staff() || !session->terminal())
            throw std::runtime_error("No staff member is logged in to this terminal");
        // Refused by the backend, the session on this machine ends all the same (and says so).
        co_await TerminalAuthBloc::logOutStaffFromTerminal(session);
    } catch (const std::exception &error) {
        handleError(error);
    }
}

} // namespace pos
