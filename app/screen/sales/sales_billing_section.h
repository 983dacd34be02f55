#pragma once

// The billing column of the sales screen: the Cart tab (the lines, then the totals and the cart's actions) and,
// except for the walk-in sale, the Customer tab; in the sale to a customer also "Redeem Points". Every figure is
// derived anew from each cart the flow's stream publishes.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace pos {

class BillingFigures;

class CartActionButton;
class CartBloc;
class ColoredTabBar;
class SalesCart;
class SalesUserSearch;

// The money of the flow's cart, by row of the totals panel.
struct SalesBillingFigures
{
    double subTotal = 0;
    double totalDiscount = 0;
    double productDiscount = 0;
    double offerTotal = 0;
    double manualDiscount = 0;
    double totalFee = 0;
    bool percentageFee = false;
    double total = 0;

    static SalesBillingFigures of(const CartModel &cart, CartType cartType);
};

// The totals and the action rows under the Cart tab.
class SalesBillingTotals : public QWidget
{
    Q_OBJECT
public:
    SalesBillingTotals(StoreModel store, StaffModel staff, TerminalModel terminal, CartType cartType,
                       const ScreenContext &context, QWidget *parent = nullptr);

    // The shown amount of a row ("subTotal", "offerDiscount", "manualDiscount", "productDiscount", "fee",
    // "total"); empty when the row is not shown.
    QString amountText(const QString &row) const;
    QString feeLabel() const { return labelText(QStringLiteral("fee")); }
    // The label of a row on show ("subTotal", "productDiscount", ...), empty when the row is not shown.
    QString labelText(const QString &row) const;
    // As tall as its rows and actions.
    QSize sizeHint() const override;
    // Keeps the panel within `pixels` where it can: the rows above the total scroll, down to the sub total's row,
    // instead of growing (the column gives the lines their room first).
    void fitFiguresInto(int pixels);

    // The actions (also behind the buttons).
    void checkout();
    void discountOrFee();
    void applyOffers();
    void suspend();
    void clearCart();
    void showOfferBreakdown();
    // "Pause cart" of the pause question.
    QCoro::Task<void> pauseCart();
    bool isPausing() const { return m_pausing; }
    // The questions while open.
    CustomAlertDialog *pauseDialog() const { return m_pauseDialog; }
    CustomAlertDialog *clearDialog() const { return m_clearDialog; }

private:
    void showCart(const CartModel &cart);
    QCoro::Task<void> clearConfirmed();
    std::optional<CartModel> currentCart() const;

    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    CartType m_cartType;
    const ScreenContext *m_context = nullptr;
    CartBloc &m_cartBloc;
    QVBoxLayout *m_rows = nullptr;
    BillingFigures *m_figures = nullptr;
    // The total's row, under the rows that may scroll.
    BillingFigures *m_total = nullptr;
    QScrollArea *m_figuresScroll = nullptr;
    int m_fitInto = QWIDGETSIZE_MAX;
    QWidget *m_body = nullptr;
    QList<QPair<QPointer<CartActionButton>, std::function<void()>>> m_buttons;
    bool m_pausing = false;
    QPointer<CustomAlertDialog> m_pauseDialog;
    QPointer<QPushButton> m_pauseButton;
    QPointer<CustomAlertDialog> m_clearDialog;
    StreamSubscription m_subscription;
    StreamSubscription m_actionsSubscription;
};

class SalesBillingSection : public QWidget
{
    Q_OBJECT
public:
    SalesBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal, InvoiceType invoiceType,
                        CartType cartType, const ScreenContext &context, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    // Null outside the sale to a customer.
    QPushButton *redeemPointsButton() const;
    SalesCart *cart() const { return m_cart; }
    SalesUserSearch *customerPage() const { return m_customer; }
    SalesBillingTotals *totals() const { return m_totals; }
    int selectedTab() const { return m_selectedTab; }

    // "Redeem Points".
    void redeemPoints();
    // The redemption question while open.
    CustomAlertDialog *redeemDialog() const { return m_redeemDialog; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectTab(int index);
    void fitFigures();

    StoreModel m_store;
    CartType m_cartType;
    const ScreenContext *m_context = nullptr;
    QTabBar *m_tabs = nullptr;
    ColoredTabBar *m_bar = nullptr;
    QStackedWidget *m_body = nullptr;
    SalesCart *m_cart = nullptr;
    SalesUserSearch *m_customer = nullptr;
    SalesBillingTotals *m_totals = nullptr;
    int m_selectedTab = 0;
    QPointer<CustomAlertDialog> m_redeemDialog;
    StreamSubscription m_bubbleSubscription;
};

} // namespace pos
