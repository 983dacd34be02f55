#pragma once

// The page of a closed till: "Open Till" opens the till dialog, "Log Out" ends the staff member's session. The
// page moves on by itself once the session leaves the closed-till state.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

namespace pos {

class TerminalOpenScreen : public QWidget
{
    Q_OBJECT
public:
    TerminalOpenScreen(StaffModel staff, TerminalModel terminal, StoreModel store, const ScreenContext &services,
                       QWidget *parent = nullptr);

    QCoro::Task<void> logOut();

private:
    StaffModel m_staff;
    TerminalModel m_terminal;
    StoreModel m_store;
    const ScreenContext *m_services = nullptr;
};

} // namespace pos
