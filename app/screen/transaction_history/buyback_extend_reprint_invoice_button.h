#pragma once

// "Reprint Invoice" of an extension: on a terminal that opens documents as PDFs the extension document opens in the
// browser; otherwise the pledge is fetched and its "BuyBack Fee" receipt printed with this transaction's payment.

#include "model/transaction_model.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

class QPushButton;
class QStackedLayout;

namespace pos {

class BuybackExtendReprintInvoiceButton : public QWidget
{
    Q_OBJECT
public:
    BuybackExtendReprintInvoiceButton(TransactionModel transaction, const ScreenContext &context,
                                      QWidget *parent = nullptr);

    // The press; ignored while busy. Failures are toasts and the button is ready again.
    QCoro::Task<void> press();
    bool isBusy() const { return m_busy; }
    QPushButton *button() const { return m_button; }

private:
    void setBusy(bool busy);

    bool m_busy = false;
    QStackedLayout *m_stack = nullptr;
    QPushButton *m_button = nullptr;
    TransactionModel m_transaction;
    const ScreenContext *m_context = nullptr;
};

} // namespace pos
