#pragma once

// Asks how many units of a batch without serial numbers to mark as found: a whole number from 1 to the batch's
// lost stock. Closes with true after a successful request.

#include "model/product_batch_model.h"

#include <QDialog>

#include <QCoroTask>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pos {

class MarkAsFoundForSNDisabledProductAlertDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MarkAsFoundForSNDisabledProductAlertDialog(ProductBatchModel batch, QWidget *parent = nullptr);

    QLineEdit *quantityField() const { return m_quantity; }
    QPushButton *markButton() const { return m_mark; }
    bool isBusy() const { return m_busy; }

protected:
    // Escape and the window's own close: refused while a request runs, so a run is never cut off unseen.
    void reject() override;

private:
    QCoro::Task<void> markAsFound();
    void setBusy(bool busy);

    ProductBatchModel m_batch;
    QLineEdit *m_quantity;
    QPushButton *m_mark;
    QPushButton *m_cancel;
    QStackedWidget *m_pages;
    bool m_busy = false;
};

} // namespace pos
