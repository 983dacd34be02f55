#pragma once

// The return's lines under the billing column's Cart tab: the goods taken back, with a quantity control bounded by
// what is left to return of the sold line, and the goods handed out in exchange, each with its price, its share of
// the discount and its serial numbers, and one more, one fewer and remove.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart.h"
#include "model/store.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"
#include "widget/returns/return_cart_counter_widget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class CartBloc;
class CartItemTile;
class ProductConditionChoices;
class QueryListener;

// The quantity of a return line: the shared return quantity control with the sold line's rule. A tap opens "Edit
// Quantity" unless the sold line has serial numbers, whose count is the quantity; the typed number replaces the
// line's quantity, up to what is left of the sold line to return.
class CartCounterWidget : public ReturnCartCounterWidget
{
    Q_OBJECT
public:
    CartCounterWidget(double quantity, SaleModel sold, CartItemModel line, CartType cartType, CartBloc &cartBloc,
                      QWidget *parent = nullptr);

    // The pattern the field and the dialog accept: decimals for a sold line of partial quantities, else whole
    // numbers without a leading zero.
    static QRegularExpression inputPattern(const SaleModel &sold);
    // The rule of a sold line of `cartType`: up to what is left of it, the line rebuilt as a returned sale.
    static ReturnQuantityRule quantityRule(const SaleModel &sold, const CartItemModel &line, CartType cartType);
};

class SalesReturnCart : public QWidget
{
    Q_OBJECT
public:
    // The lines name their conditions from `conditions`' list (none: their ids).
    SalesReturnCart(CartType cartType, StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr,
                    QueryListener *conditions = nullptr);

    QList<CartItemTile *> tiles() const;
    // The line actions, by the line's key.
    void plus(const QString &lineId);
    void minus(const QString &lineId);
    // Asks first; "Remove" takes the line off.
    void askToRemove(const QString &lineId);
    CustomAlertDialog *removeDialog() const { return m_removeDialog; }

    // The copy of a line its actions hand the cart owner, at `quantity`.
    static CartItemModel lineCopy(const CartItemModel &line, double quantity, bool withPurchase = false);
    // The name the remove question shows: the sold line's, the purchased line's, a serial-numbered product's batch,
    // the product's.
    static QString removeName(const CartItemModel &line);
    // A line handed out in exchange: so marked, or without a sold line.
    static bool isExchangeLine(const CartItemModel &line);

private:
    void showCart(const CartModel &cart);
    const CartItemModel *lineOf(const QString &lineId) const;
    QWidget *serialView(const CartItemModel &line);
    QWidget *discountView(const CartItemModel &line, const CartModel &cart);
    void openSerialSelector(const CartItemModel &line);

    CartType m_cartType;
    StoreModel m_store;
    CartBloc &m_cartBloc;
    std::shared_ptr<const CartModel> m_cart;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_lines = nullptr;
    ProductConditionChoices *m_conditionNames = nullptr;
    QPointer<CustomAlertDialog> m_removeDialog;
    StreamSubscription m_subscription;
};

} // namespace pos
