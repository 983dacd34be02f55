#pragma once

// The "Return" control of an invoice row: it looks the invoice up again by its number, loads the return flow's cart
// with the document (the document's own party on it) and opens the flow's screen; a pledge that has run out stops
// at a question instead. With `selectPartyFirst` the document's party becomes the session's current one first (the
// report grids); without it the terminal must already work in a customer or supplier area, for that party.
//
// The dispatch outlives the control: a navigation takes the list (and the control) away while it goes on.

#include "model/invoice.h"
#include "model/sales_model_api.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <chrono>

class QProgressBar;
class QPushButton;

namespace pos {

class CustomAlertDialog;

class ReturnButton : public QWidget
{
    Q_OBJECT
public:
    // Between making the party current and opening its flow, so the dashboard's redirect has run.
    static constexpr std::chrono::milliseconds kPartyPause{500};

    ReturnButton(InvoiceModel invoice, bool selectPartyFirst, ScreenContext context, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QPushButton *button() const { return m_button; }

    // The press: `_getInvoice`.
    QCoro::Task<void> press();

    // Busy shows the progress bar in place of the button, so a second press cannot start another dispatch.
    void setBusy(bool busy);

    // The question for a pledge that has run out, over `parent`'s window.
    static CustomAlertDialog *showExpiredPledgeDialog(SalesModelAPI bundle, qint64 expiry, ScreenContext context,
                                                      QWidget *parent);

private:
    InvoiceModel m_invoice;
    bool m_selectPartyFirst;
    ScreenContext m_context;
    bool m_busy = false;
    QPushButton *m_button = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace pos
