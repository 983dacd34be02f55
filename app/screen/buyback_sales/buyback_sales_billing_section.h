#pragma once

// The right half of the saleback screen: the "Cart" and "Customer" tabs and, under the cart, the pledge's dates and
// state, the sub total, the buyback commission and the total, with "empty cart", "Extend BuyBack" and "checkout".
// Extending and checking out open the saleback payment screen in that mode.

#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace pos {

class BillingFigures;
class BuyBackSalesCart;
class BuyBackSalesUserSearch;
class CartActionButton;
class CartBloc;
class CustomAlertDialog;

class BuyBackSalesBillingSection : public QWidget
{
    Q_OBJECT
public:
    BuyBackSalesBillingSection(StoreModel store, TerminalModel terminal, StaffModel staff, const ScreenContext &context,
                               QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    BuyBackSalesCart *cart() const { return m_cart; }
    BuyBackSalesUserSearch *customer() const { return m_customer; }
    BillingFigures *figures() const { return m_figures; }
    // The panel under the cart tab (dates, figures and actions).
    QWidget *panel() const { return m_panel; }
    QWidget *dates() const { return m_dates; }
    QLabel *startDay() const { return m_startDay; }
    QLabel *expires() const { return m_expires; }
    QLabel *status() const { return m_status; }
    CartActionButton *checkoutButton() const { return m_checkout; }
    CartActionButton *extendButton() const { return m_extend; }
    CartActionButton *clearButton() const { return m_clear; }

    // The three actions as their buttons run them.
    void _checkoutButton();
    void _extendBuybackButton();
    void _clearCartButton();

private:
    void showCart(const CartModel *cart);
    void _getDates(const CartModel *cart);
    void openPayment(SaleBackPaymentType mode);

    StoreModel m_store;
    TerminalModel m_terminal;
    StaffModel m_staff;
    const ScreenContext *m_context = nullptr;
    CartBloc &m_cartBloc;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;
    BuyBackSalesCart *m_cart = nullptr;
    BuyBackSalesUserSearch *m_customer = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_dates = nullptr;
    QToolButton *m_datesToggle = nullptr;
    QWidget *m_datesBody = nullptr;
    QLabel *m_startDay = nullptr;
    QLabel *m_expires = nullptr;
    QLabel *m_status = nullptr;
    BillingFigures *m_figures = nullptr;
    CartActionButton *m_clear = nullptr;
    CartActionButton *m_extend = nullptr;
    CartActionButton *m_checkout = nullptr;
    StreamSubscription m_subscription;
    StreamSubscription m_bubbleSubscription;
    StreamSubscription m_actionsSubscription;
};

} // namespace pos
