#pragma once

// The lines of the flow's live cart under the sales screen's Cart tab: per line its product, unit price, quantity,
// line total, serial numbers and the discounts that fall on it, with one more, one fewer, a typed quantity, remove
// and the serial numbers' editor. Every action is a cart-owner operation; the job cart is sent to the backend after
// each.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace pos {

class CartBloc;
class CartItemModel;
class ProductConditionChoices;
class QueryListener;

// One discount note under a line's name: a plain text, or an applied offer's chip with the offer it takes off.
struct SalesLineDiscountNote
{
    enum class Kind { cart, offer, product };
    Kind kind = Kind::cart;
    QString text;
    // The applied offer's id, for an offer chip.
    QString offerId;
};

class SalesCart : public QWidget
{
    Q_OBJECT
public:
    // The lines name their batches' conditions from `conditions`' list (none: their ids).
    SalesCart(StoreModel store, StaffModel staff, TerminalModel terminal, InvoiceType invoiceType, CartType cartType,
              CartBloc &cartBloc, QWidget *parent = nullptr, QueryListener *conditions = nullptr);

    // The discount notes under a line's name, in order (the offer chips read "title - amount").
    static QList<SalesLineDiscountNote> discountNotes(const CartItemModel &line, const CartModel &cart,
                                                      CartType cartType, const StoreModel &store, bool withOfferChips,
                                                      qint64 nowMs);

    // The line actions.
    QCoro::Task<void> increment(CartItemModel line);
    QCoro::Task<void> decrement(CartItemModel line);
    // Asks first; "Remove" takes the whole line off.
    void askToRemove(CartItemModel line);
    void editSerialNumbers(const CartItemModel &line);
    // The remove question while it is open.
    CustomAlertDialog *removeDialog() const { return m_removeDialog; }

private:
    void showCart(const CartModel &cart);
    QWidget *serialChips(const CartItemModel &line);
    QWidget *notesView(const CartItemModel &line, const CartModel &cart);
    QCoro::Task<void> syncJob();
    QCoro::Task<void> remove(CartItemModel line);

    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    CartType m_cartType;
    CartBloc &m_cartBloc;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_lines = nullptr;
    ProductConditionChoices *m_conditionNames = nullptr;
    QPointer<CustomAlertDialog> m_removeDialog;
    StreamSubscription m_subscription;
};

// The line's copy that its actions hand the cart owner: a sale line with its own numbers, notes and dates.
CartItemModel actionLineOf(const CartItemModel &line, double quantity);

} // namespace pos
