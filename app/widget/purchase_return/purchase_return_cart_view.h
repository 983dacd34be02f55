#pragma once

// The "Cart" tab of a purchase return: one tile per return line in the cart's order, priced at cost before VAT,
// with one more (up to what is left of the purchased line), one fewer, the quantity control, remove, and for
// serial-numbered lines the chips of the serials going back, each of which opens the serial-number selector.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/store.h"
#include "util/value_stream.h"
#include "widget/purchase_return/purchase_return_flow.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedWidget;
class QVBoxLayout;

namespace pos {

class CartBloc;
class CartItemTile;

class PurchaseReturnCartView : public QWidget
{
    Q_OBJECT
public:
    PurchaseReturnCartView(const PurchaseReturnFlow &flow, StoreModel store, CartBloc &cartBloc,
                           QWidget *parent = nullptr);

    QList<CartItemTile *> tiles() const;
    // "waiting" before the cart arrives, "empty" for a cart without lines, "lines" otherwise.
    QString shownPage() const;
    // The line actions, by the line's key.
    void plus(const QString &lineId);
    void minus(const QString &lineId);
    // Asks first; "Remove" takes the line off.
    void askToRemove(const QString &lineId);
    void openSerialSelector(const QString &lineId);
    CustomAlertDialog *removeDialog() const { return m_removeDialog; }

    // A copy of the line at `quantity`, everything else (the reason included) kept.
    static CartItemModel lineCopy(const CartItemModel &line, double quantity);

private:
    void showCart(const CartModel &cart);
    const CartItemModel *lineOf(const QString &lineId) const;
    QWidget *serialView(const CartItemModel &line);
    QWidget *quantityControl(const CartItemModel &line);

    const PurchaseReturnFlow &m_flow;
    StoreModel m_store;
    CartBloc &m_cartBloc;
    std::shared_ptr<const CartModel> m_cart;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QPointer<CustomAlertDialog> m_removeDialog;
    StreamSubscription m_subscription;
};

} // namespace pos
