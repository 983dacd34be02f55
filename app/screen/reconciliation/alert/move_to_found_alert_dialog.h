/*
 * Declares the dialog that moves a quantity of a stock-take line to found after a question and a
 * staff check, then offers the label of a serial unit.
 */
#pragma once

#include "model/reconciliation/reconciliation_item_model.h"
#include "route/screen_context.h"
#include "screen/reconciliation/alert/staff_confirmation_dialog.h"

class QLineEdit;

namespace pos {

// See change_status_reconciliation_alert_dialog.h.
class MoveToFoundReconciliationAlertDialog : public StaffConfirmationDialog
{
    Q_OBJECT
public:
    MoveToFoundReconciliationAlertDialog(StoreModel store, ReconciliationItemModel line, std::function<void()> done,
                                         const ScreenContext &context, QWidget *parent = nullptr);

    QLineEdit *quantityField() const { return m_quantity; }
    QPushButton *actionButton() const { return m_actionButton; }
    QCoro::Task<void> moveLostToFound();

private:
    QCoro::Task<void> confirm();

    StoreModel m_store;
    ReconciliationItemModel m_line;
    // Not owned: only the address is kept and later handed to the label dialog, so the context
    // must outlive this dialog.
    const ScreenContext *m_context = nullptr;
    QLineEdit *m_quantity = nullptr;
    QPushButton *m_actionButton = nullptr;
};

} // namespace pos
