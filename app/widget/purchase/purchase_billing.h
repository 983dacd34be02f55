#pragma once

// The billing column of the buying screens: the Cart tab (the cart, then the subtotal before VAT, the VAT with its
// rate label and the total, then "empty cart", "suspend & save cart" and "checkout") and the party tab (the party
// card alone). The pause dialog also prints the quote and the products' test labels. Every figure is derived anew
// from each cart the flow's stream publishes.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/value_stream.h"
#include "widget/purchase/purchase_flow.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace pos {

class PurchaseBillingView : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of `cartView` (the Cart tab's lines) and `partyView` (the party tab).
    PurchaseBillingView(const PurchaseFlow &flow, StoreModel store, StaffModel staff, TerminalModel terminal,
                        const ScreenContext &context, QWidget *cartView, QWidget *partyView, QWidget *parent = nullptr);

    const PurchaseFlow &flow() const { return m_flow; }
    QTabBar *tabs() const { return m_tabs; }
    int selectedTab() const { return m_selectedTab; }
    QWidget *cartView() const { return m_cartView; }
    QWidget *partyView() const { return m_partyView; }
    // The totals panel under the Cart tab (hidden under the party tab).
    QWidget *totals() const { return m_totals; }
    // The shown figures.
    QString subtotalText() const;
    QString vatText() const;
    QString totalText() const;
    QString rateLabelText() const;

    // The VAT rate label of a cart: " (20.0%)" for one rate above 0 among its lines, " (Multiple)" for several,
    // empty for none.
    static QString vatRateLabel(const CartModel &cart);
    // The test label programs of the cart, one per unit of each line in cart order; empty with the refusal in
    // `refusal` when a line's product has no label code.
    static QList<QByteArray> testLabelPrograms(const CartModel &cart, QString *refusal);

    // The actions behind the buttons.
    void clearCart();
    void checkout();
    void suspend();
    // The pause dialog's buttons.
    QCoro::Task<void> pauseCart();
    void printQuote();
    void testLabel();
    QCoro::Task<void> pauseAndPrintQuote();

    bool isBusy() const { return m_busy; }
    CustomAlertDialog *pauseDialog() const { return m_pauseDialog; }
    CustomAlertDialog *clearDialog() const { return m_clearDialog; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectTab(int index);
    void showCart(const CartModel &cart);
    void setBusy(bool busy);
    std::optional<CartModel> currentCart() const;
    QPushButton *dialogButton(const QString &text) const;
    // Parks the paused cart, then empties it dropping the party: the supplier's "Pause Cart", or with the quote
    // printed for the session's customer, the customer's "Pause & Print Quote".
    QCoro::Task<void> pause(bool withQuote);

    const PurchaseFlow &m_flow;
    StoreModel m_store;
    StaffModel m_staff;
    TerminalModel m_terminal;
    const ScreenContext *m_context = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_cartView = nullptr;
    QWidget *m_partyView = nullptr;
    QWidget *m_totals = nullptr;
    QWidget *m_buttons = nullptr;
    QLabel *m_subtotal = nullptr;
    QLabel *m_vat = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLabel *m_total = nullptr;
    int m_selectedTab = 0;
    bool m_busy = false;
    // The cart the pause dialog was opened for: its three buttons act on it.
    CartModel m_pausedCart;
    QPointer<CustomAlertDialog> m_pauseDialog;
    QPointer<CustomAlertDialog> m_clearDialog;
    StreamSubscription m_subscription;
    StreamSubscription m_bubbleSubscription;
    StreamSubscription m_actionsSubscription;
};

} // namespace pos
