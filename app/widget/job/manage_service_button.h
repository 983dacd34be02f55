#pragma once

// The "Manage" button of a job grid's row: records that the staff member opened the job, then opens the job screen
// (through the router) over the grid; the grid fetches again when that screen is closed with its back arrow.

#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace pos {

class AppRouter;

class ManageServiceButton : public QWidget
{
    Q_OBJECT
public:
    ManageServiceButton(AppRouter *router, StoreModel store, JobModel job, StaffModel staff, TerminalModel terminal,
                        std::function<void()> refresh, bool allowCheckout, QWidget *parent = nullptr);

    bool isWorking() const { return m_working; }
    QPushButton *button() const { return m_button; }
    const JobModel &job() const { return m_job; }

    void press();

private:
    QCoro::Task<void> open();
    void setWorking(bool working);

    QPointer<AppRouter> m_router;
    StoreModel m_store;
    JobModel m_job;
    StaffModel m_staff;
    TerminalModel m_terminal;
    std::function<void()> m_refresh;
    bool m_allowCheckout = false;
    bool m_working = false;
    QStackedLayout *m_stack = nullptr;
    QPushButton *m_button = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace pos
