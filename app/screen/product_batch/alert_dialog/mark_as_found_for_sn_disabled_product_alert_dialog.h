#pragma once

// Asks how many units of a batch without serial numbers to mark as found: a whole number from 1 to the batch's
// lost stock. Closes with true after a successful request.

#include "model/product_batch_model.h"
#include "screen/product_batch/alert_dialog/mark_as_found_dialog.h"

#include <QCoroTask>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pos {

class MarkAsFoundForSNDisabledProductAlertDialog : public MarkAsFoundDialog
{
    Q_OBJECT
public:
    explicit MarkAsFoundForSNDisabledProductAlertDialog(ProductBatchModel batch, QWidget *parent = nullptr);

    QLineEdit *quantityField() const { return m_quantity; }
    QPushButton *markButton() const { return m_mark; }

protected:
    void setBusy(bool busy) override;

private:
    QCoro::Task<void> markAsFound();

    ProductBatchModel m_batch;
    QLineEdit *m_quantity;
    QPushButton *m_mark;
    QPushButton *m_cancel;
    QStackedWidget *m_pages;
};

} // namespace pos
