#pragma once

// Ending a stock-take: cancelling it with a reason, or completing it (or, with the troubleshoot flag, repairing
// it) with a note, each confirmed by a staff member and that member's PIN.

#include "model/reconciliation/reconciliation_model.h"
#include "screen/reconciliation/alert/staff_confirmation_dialog.h"

class QPlainTextEdit;

namespace pos {

class CancelReconciliationAlertDialog : public StaffConfirmationDialog
{
    Q_OBJECT
public:
    CancelReconciliationAlertDialog(StoreModel store, ReconciliationModel reconciliation, std::function<void()> done,
                                    QWidget *parent = nullptr);

    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *actionButton() const { return m_actionButton; }
    QCoro::Task<void> cancelStockTake();

private:
    ReconciliationModel m_reconciliation;
    QPlainTextEdit *m_reason = nullptr;
    QPushButton *m_actionButton = nullptr;
};

class MarkReconciliationCompleteAlertDialog : public StaffConfirmationDialog
{
    Q_OBJECT
public:
    MarkReconciliationCompleteAlertDialog(StoreModel store, ReconciliationModel reconciliation,
                                          std::function<void()> done, bool troubleshoot, QWidget *parent = nullptr);

    QPlainTextEdit *noteField() const { return m_note; }
    QPushButton *actionButton() const { return m_actionButton; }
    QCoro::Task<void> markComplete();

private:
    ReconciliationModel m_reconciliation;
    bool m_troubleshoot = false;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_actionButton = nullptr;
};

} // namespace pos
