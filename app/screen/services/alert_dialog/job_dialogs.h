#pragma once

// The three dialogs the job panel changes a job with: its status, its cancellation with a reason, and its
// estimated quote. Each sends one request, toasts the outcome and closes itself on success; the changed job comes
// back through the job's live document.

#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"

#include <QDialog>

#include <QCoroTask>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace pos {

class AuthenticationProvider;

class ChangeJobStatusAlertDialog : public QDialog
{
    Q_OBJECT
public:
    ChangeJobStatusAlertDialog(JobModel job, StaffModel staff, TerminalModel terminal, QWidget *parent = nullptr);

    // The six values offered, in order.
    static const QList<QPair<QString, QString>> &statusChoices();
    bool isBusy() const { return m_busy; }
    QComboBox *statusBox() const { return m_status; }
    void pressOk();

protected:
    void reject() override;

private:
    QCoro::Task<void> update(QString status);
    void setBusy(bool busy);

    JobModel m_job;
    StaffModel m_staff;
    TerminalModel m_terminal;
    bool m_busy = false;
    QLabel *m_title = nullptr;
    QStackedWidget *m_content = nullptr;
    QComboBox *m_status = nullptr;
    QWidget *m_actions = nullptr;
};

class JobCancelAlertDialog : public QDialog
{
    Q_OBJECT
public:
    JobCancelAlertDialog(JobModel job, StaffModel staff, TerminalModel terminal, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *saveButton() const { return m_save; }
    void pressSave();

private:
    QCoro::Task<void> cancelJob(QString reason);
    void setBusy(bool busy);

    JobModel m_job;
    StaffModel m_staff;
    TerminalModel m_terminal;
    bool m_busy = false;
    QPlainTextEdit *m_reason = nullptr;
    QPushButton *m_save = nullptr;
};

class UpdateEstimateCostAlertDialog : public QDialog
{
    Q_OBJECT
public:
    UpdateEstimateCostAlertDialog(JobModel job, StaffModel staff, TerminalModel terminal,
                                  std::optional<StoreModel> store, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QLineEdit *priceField() const { return m_price; }
    void pressUpdate();

protected:
    void reject() override;

private:
    QCoro::Task<void> update(double price);
    void setBusy(bool busy);

    JobModel m_job;
    StaffModel m_staff;
    TerminalModel m_terminal;
    bool m_busy = false;
    QLabel *m_title = nullptr;
    QStackedWidget *m_content = nullptr;
    QLineEdit *m_price = nullptr;
    QWidget *m_actions = nullptr;
};

} // namespace pos
