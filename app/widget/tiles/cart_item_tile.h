#pragma once

// The card every cart view lists its lines with, the placeholder of a cart without lines and the bubble with the
// number of items. The card holds no state: its placing view builds it from the line and hands it the actions and
// the views of the flow (quantity control, serial numbers, discount note), and may redraw it with the line's next
// figures.

#include "model/cart.h"
#include "model/cart_item_model.h"
#include "model/store.h"
#include "util/value_stream.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace pos {

class ProductConditionChoices;

using CartItemAction = std::function<void()>;

class CartItemTile : public QWidget
{
    Q_OBJECT
public:
    // Null views stand for the empty placeholder and are left out; the serial view shows only while the line holds
    // serial numbers. With `costPrice` the prices are cost prices before tax, else selling prices. The tile takes
    // ownership of the views.
    CartItemTile(CartItemModel line, CartItemAction increment, CartItemAction decrement, QWidget *serialView,
                 QWidget *extraView, CartItemAction remove, CartItemAction edit, QWidget *quantityView, bool costPrice,
                 StoreModel store, QWidget *parent = nullptr);

    const CartItemModel &line() const { return m_line; }

    // What the card shows, chosen from the line's records.
    static QString nameOf(const CartItemModel &line);
    // The id of the line's condition.
    static QString conditionOf(const CartItemModel &line);
    // The name `names` give that condition; the id when they don't know it (or there are none).
    static QString conditionNameOf(const CartItemModel &line, const ProductConditionChoices *names);
    // The address of the picture (empty: the placeholder).
    static QString imageOf(const CartItemModel &line);
    // "exchange item" or "return item" in title case; empty for a sold line.
    static QString tagOf(const CartItemModel &line);
    static double unitPriceOf(const CartItemModel &line, bool costPrice);
    static double lineTotalOf(const CartItemModel &line, bool costPrice);
    // The quantity as the quantity field shows it: 2, 2.5, 1.05.
    static QString quantityText(double quantity);
    // The line a card's plus, minus or remove hands the cart owner: the line's records, serial numbers, notes and
    // type with `quantity`, nothing of what the cart owner works out itself.
    static CartItemModel actionLineOf(const CartItemModel &line, double quantity);

    // The price line as text: "£10.00 x 2 → £20.00".
    QString priceLineText() const;

    // Whether the card drawn from `from` can show `to` by redraw(): the same name, condition, picture, tag and serial
    // numbers, so that only the figures differ.
    static bool canRedrawInPlace(const CartItemModel &from, const CartItemModel &to);
    // The same card showing `line`'s figures (see canRedrawInPlace). A large cart changes one line's quantity far
    // more often than anything else, and a new card among many costs a layout of them all.
    void redraw(CartItemModel line);
    // Shows the condition by its name in `names`, following them as they change; without them the id shows.
    void nameConditionsFrom(ProductConditionChoices *names);

private:
    void showPriceLine();

    CartItemModel m_line;
    bool m_costPrice;
    StoreModel m_store;
    CartItemAction m_increment;
    CartItemAction m_decrement;
    CartItemAction m_remove;
    CartItemAction m_edit;
    QLabel *m_price = nullptr;
    QLabel *m_condition = nullptr;
    QPointer<ProductConditionChoices> m_conditionNames;
};

// Centred: a large grey cart and "Add the first product to the cart".
class EmptyCart : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyCart(QWidget *parent = nullptr);
};

// A red circle with the number of items of the cart: nothing before the cart arrives or while it holds none.
class CartItemCountBubble : public QWidget
{
    Q_OBJECT
public:
    explicit CartItemCountBubble(ValueStreamView<CartModel> cartStream, QWidget *parent = nullptr);

    // The sum of the quantities above 0 of the cart's lines.
    static double itemCount(const CartModel &cart);
    // "99+" above 99, else the count cut to a whole number; empty when there is nothing to show.
    static QString countText(double count);

    QString shownText() const;

private:
    void showCart(const CartModel &cart);

    QLabel *m_label = nullptr;
    StreamSubscription m_subscription;
};

} // namespace pos
