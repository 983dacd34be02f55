#pragma once

// The right-hand column of the sales return screen: the return's lines or the customer panel, and under the lines
// the settlement (the goods taken back, those handed out in exchange, discount, fee and the net to refund or
// collect) with "empty cart", "Discount or Fee" and "checkout". Every figure is worked out anew from each cart the
// flow publishes.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace pos {

class BillingFigures;

class CartActionButton;
class CartBloc;
class SalesReturnCart;
class SalesReturnUserSearch;

class SalesReturnBillingSection : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the cart owner.
    SalesReturnBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal, CartType cartType,
                              const ScreenContext &context, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    SalesReturnCart *cart() const { return m_cart; }
    SalesReturnUserSearch *customerPage() const { return m_customer; }
    QWidget *settlement() const { return m_settlement; }
    // The shown texts of a row ("returns", "exchange", "discount", "fee", "net"); empty while it is not shown.
    QString labelText(const QString &row) const;
    QString amountText(const QString &row) const;

    // The buttons' actions.
    void clearCart();
    void discountOrFee();
    void checkout();
    // The checkout of the cart: validates it, books the reservation's cancel, writes the sale's discount share and
    // opens the payment screen. Any error is toasted and the screen stays.
    void openCheckoutSalesReturnScreen(CartBloc &cartBloc, CartModel cart);

    CustomAlertDialog *clearDialog() const { return m_clearDialog; }
    CustomAlertDialog *infoDialog() const { return m_infoDialog; }

private:
    void selectTab(int index);
    void showCart(const CartModel &cart);
    double _calculateNetTotal(const CartModel &cart) const;
    double _getTotalDiscountUsingSalesModelAPI(const CartModel &cart) const;
    void _showDiscountFeeInfoDialog();
    void clearConfirmed();
    std::optional<CartModel> currentCart() const;

    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    CartType m_cartType;
    const ScreenContext *m_context = nullptr;
    CartBloc &m_cartBloc;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;
    SalesReturnCart *m_cart = nullptr;
    SalesReturnUserSearch *m_customer = nullptr;
    QWidget *m_settlement = nullptr;
    BillingFigures *m_figures = nullptr;
    QWidget *m_buttonRow = nullptr;
    QPointer<CustomAlertDialog> m_clearDialog;
    QPointer<CustomAlertDialog> m_infoDialog;
    StreamSubscription m_subscription;
    StreamSubscription m_bubbleSubscription;
    StreamSubscription m_actionsSubscription;
};

} // namespace pos
