#pragma once

// The right half of a purchase return screen: the tabs "Cart" (the return's lines) and the party, and under the
// lines the return's totals with VAT ("Subtotal" before VAT, "VAT" with its rate, "Total") and "empty cart" and
// "checkout". Checkout hands the cart to the flow's payment screen; for a return to a supplier whose purchase is
// still partly unpaid it first books that part, up to the value of the return, as a "Credit Note".

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/value_stream.h"
#include "widget/purchase_return/purchase_return_flow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace pos {

class CartBloc;
class PurchaseReturnCartView;

// The views of the two tabs, as each flow names them; a part left empty is the shared view itself.
struct PurchaseReturnBillingParts
{
    std::function<PurchaseReturnCartView *(QWidget *parent)> cart;
    std::function<QWidget *(QWidget *parent)> party;
};

class PurchaseReturnBilling : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the cart owner; its session gives the party tab, its payment factory the payment screen.
    PurchaseReturnBilling(const PurchaseReturnFlow &flow, StoreModel store, StaffModel staff, TerminalModel terminal,
                          const ScreenContext &context, QWidget *parent = nullptr,
                          const PurchaseReturnBillingParts &parts = {});

    QTabBar *tabs() const { return m_tabs; }
    PurchaseReturnCartView *cart() const { return m_cart; }
    QWidget *partyPage() const { return m_party; }
    QWidget *totals() const { return m_totals; }
    // The shown amounts of "subtotal", "vat" and "total", and the VAT rate note.
    QString amountText(const QString &row) const;
    QString vatNote() const;

    void clearCart();
    void checkout();
    CustomAlertDialog *clearDialog() const { return m_clearDialog; }

private:
    void selectTab(int index);
    void showTotals(const CartModel *cart);
    void clearConfirmed();
    std::optional<CartModel> currentCart() const;
    // The staff member the emptied cart names: the session's current one, else the one the cart named.
    StaffModel staffForEmptiedCart(const CartModel &cart) const;

    const PurchaseReturnFlow &m_flow;
    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    const ScreenContext *m_context = nullptr;
    CartBloc &m_cartBloc;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;
    PurchaseReturnCartView *m_cart = nullptr;
    QWidget *m_party = nullptr;
    QWidget *m_totals = nullptr;
    QLabel *m_subtotal = nullptr;
    QLabel *m_vat = nullptr;
    QLabel *m_vatNote = nullptr;
    QLabel *m_total = nullptr;
    QPointer<CustomAlertDialog> m_clearDialog;
    StreamSubscription m_subscription;
    StreamSubscription m_bubbleSubscription;
    StreamSubscription m_actionsSubscription;
};

} // namespace pos
