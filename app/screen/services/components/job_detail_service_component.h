#pragma once

// The detail panel of the job screen: every detail of the live job, its technicians, its customer, and the actions
// its status allows (status, cancellation, estimate, technicians, the invoice of a completed job, checkout through
// the sales cart). It changes nothing itself: each change comes back through the job's live document.

#include "model/customer.h"
#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;

namespace pos {

class JobDetailServiceComponent : public QWidget
{
    Q_OBJECT
public:
    JobDetailServiceComponent(JobModel job, StoreModel store, StaffModel staff, std::optional<StaffModel> creator,
                              TerminalModel terminal, bool allowCheckout, std::optional<CustomerModel> customer,
                              const ScreenContext &context, QWidget *parent = nullptr);

    // Shows `job` (a new snapshot); the checking-out flag stays.
    void setJob(const JobModel &job);
    const JobModel &job() const { return m_job; }
    bool isCheckingOut() const { return m_checkingOut; }

    void updateStatus();
    void cancelJob();
    void assignTechnician();
    void updatePrice();
    void checkout();
    void viewInvoice();

private:
    void build();
    QWidget *buildStaffChip(const QString &staffId, QWidget *parent);
    QCoro::Task<void> runAssign();
    QCoro::Task<void> runRemove(StaffModel technician);
    QCoro::Task<void> runCheckout();
    QCoro::Task<void> runViewInvoice();
    QCoro::Task<void> loadChip(QString staffId, QPointer<QWidget> chip);

    JobModel m_job;
    StoreModel m_store;
    StaffModel m_staff;
    std::optional<StaffModel> m_creator;
    TerminalModel m_terminal;
    bool m_allowCheckout = false;
    std::optional<CustomerModel> m_customer;
    const ScreenContext *m_context = nullptr;
    bool m_checkingOut = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace pos
