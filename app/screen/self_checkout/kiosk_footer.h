#pragma once

// The bar under the kiosk's cart lines: the cart's Total, "empty cart", and "Proceed to Checkout", which prints the
// self-checkout slip on the terminal's receipt printer and, once the printer has it, empties the guest cart for the
// next customer. The cart is sent nowhere else: the slip is the only hand-over to the till.

#include "model/cart.h"
#include "route/screen_context.h"
#include "util/value_stream.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;

namespace pos {

class CartActionButton;
class CustomAlertDialog;

class KioskFooter : public QWidget
{
    Q_OBJECT
public:
    // `onCleared` runs after the footer has emptied the cart.
    KioskFooter(const ScreenContext &context, std::function<void()> onCleared, QWidget *parent = nullptr);

    bool isPrinting() const { return m_printing; }
    QString amountText() const;
    CartActionButton *clearButton() const { return m_clear; }
    CartActionButton *checkoutButton() const { return m_checkout; }
    CustomAlertDialog *openDialog() const;

    // "Total: " and the symbol, then the slip's Total with two decimals.
    static QString totalText(const std::optional<CartModel> &cart, const QString &currencySymbol);

    void _confirmClear();
    void _suspend();
    // "Print Invoice": the slip of the current cart, then (once the printer has it) the cart emptied.
    QCoro::Task<void> printInvoice();
    // Builds the slip and hands it to the printing door; true once the printer has it.
    QCoro::Task<bool> _printCartSlip(CartModel cart);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Arrangement { none, oneRow, buttonsBelow, stacked };
    void show(const CartModel &cart);
    void clearCart();
    void arrange();

    const ScreenContext *m_context = nullptr;
    std::function<void()> m_onCleared;
    std::optional<CartModel> m_cart;
    bool m_printing = false;
    QGridLayout *m_grid = nullptr;
    Arrangement m_arrangement = Arrangement::none;
    QLabel *m_amount = nullptr;
    CartActionButton *m_clear = nullptr;
    CartActionButton *m_checkout = nullptr;
    QPointer<CustomAlertDialog> m_dialog;
    StreamSubscription m_subscription;
};

} // namespace pos
