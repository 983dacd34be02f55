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
#include "widget/invoice_buttons/busy_button_cell.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoroTask>

#include <chrono>

namespace pos {

class AppRouter;
class CartBloc;
class CustomAlertDialog;
enum class ReturnFlow;

// Loads the flow's cart with the document and its party, then opens the flow's screen (the router's go, replacing
// the location; a customer's sales return with `salesReturnOverList` opens over the list instead, so that going back
// shows it again). The cart always comes first; nothing happens for the flows that load no cart.
QCoro::Task<void> startReturnFlow(ReturnFlow flow, SalesModelAPI bundle, CartBloc *cartBloc, QPointer<AppRouter> router,
                                  bool salesReturnOverList);

// The invoices whose return is being dispatched, for every "Return" control of one list. A grid makes a row's
// control anew as it scrolls or redraws, so what is in flight lives here and not in the control: a control made for
// an invoice in flight shows busy, and a second press for it starts nothing.
class ReturnsInFlight : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool contains(qint64 number) const { return m_numbers.contains(number); }
    // False when `number` is in flight already.
    bool begin(qint64 number);
    void end(qint64 number);

signals:
    void ended(qint64 number);

private:
    QSet<qint64> m_numbers;
};

class ReturnButton : public BusyButtonCell
{
    Q_OBJECT
public:
    // Between making the party current and opening its flow, so the dashboard's redirect has run.
    static constexpr std::chrono::milliseconds kPartyPause{500};

    // A control on its own: it keeps its own record of what is in flight.
    ReturnButton(InvoiceModel invoice, bool selectPartyFirst, const ScreenContext &context, QWidget *parent = nullptr);
    // A row's control of a list: `inFlight` is the list's (null: the control keeps one of its own).
    ReturnButton(InvoiceModel invoice, bool selectPartyFirst, const ScreenContext &context, ReturnsInFlight *inFlight,
                 QWidget *parent = nullptr);

    // As above, pressed through `pressButton` (the control takes it) in place of the red "Return".
    ReturnButton(InvoiceModel invoice, bool selectPartyFirst, const ScreenContext &context, ReturnsInFlight *inFlight,
                 QPushButton *pressButton, QWidget *parent = nullptr);

    // The press: `_getInvoice`. Ignored while the invoice is in flight.
    QCoro::Task<void> press();

    // The question for a pledge that has run out, over `parent`'s window.
    static CustomAlertDialog *showExpiredPledgeDialog(SalesModelAPI bundle, qint64 expiry, const ScreenContext &context,
                                                      QWidget *parent);

protected:
    // The customer or supplier area is checked before the lookup, so a press outside them sends nothing.
    void checkAreaBeforeLookup() { m_areaBeforeLookup = true; }

private:
    InvoiceModel m_invoice;
    bool m_selectPartyFirst;
    bool m_areaBeforeLookup = false;
    const ScreenContext *m_context = nullptr;
    QPointer<ReturnsInFlight> m_inFlight;
};

} // namespace pos
