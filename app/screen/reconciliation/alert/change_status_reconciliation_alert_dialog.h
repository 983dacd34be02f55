#pragma once

// Corrections of a stock-take line, each confirmed by a staff member and that member's PIN. The change-status
// dialog moves a quantity of a lost line from lost to found; the move-to-found dialog moves a quantity of a
// not-found line to found and, for a serial unit, offers the label of its new SKU at once.

#include "model/reconciliation/reconciliation_item_model.h"
#include "route/screen_context.h"
#include "screen/reconciliation/alert/staff_confirmation_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace pos {

class ChangeStatusReconciliationAlertDialog : public StaffConfirmationDialog
{
    Q_OBJECT
public:
    ChangeStatusReconciliationAlertDialog(StoreModel store, ReconciliationItemModel line, std::function<void()> done,
                                          QWidget *parent = nullptr);

    QLineEdit *quantityField() const { return m_quantity; }
    QComboBox *_selectStatus() const { return m_action; }
    QString chosenAction() const { return m_chosenAction; }
    // The foot's action button, and what it starts after the question.
    QPushButton *actionButton() const { return m_actionButton; }
    QCoro::Task<void> moveLostToFound();
    QCoro::Task<void> markAsPermanentlyLost();

private:
    QCoro::Task<void> changeStatus();

    ReconciliationItemModel m_line;
    QLineEdit *m_quantity = nullptr;
    QLabel *m_quantityLabel = nullptr;
    QComboBox *m_action = nullptr;
    QPushButton *m_actionButton = nullptr;
    QString m_chosenAction = QStringLiteral("lost to found");
};

// The name, "SKU : " and the two counts of a line, as both dialogs head their content.
QWidget *reconciliationLineSummary(const ReconciliationItemModel &line, QWidget *parent);

} // namespace pos
