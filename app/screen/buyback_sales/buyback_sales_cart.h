#pragma once

// The "Cart" tab of the saleback screen: one card per saleback line with its pledged cost, plus and minus for a
// line without serial numbers, the chosen serial numbers as chips that reopen the selector, the quantity field and
// the remove question.

#include "model/cart.h"
#include "model/store.h"
#include "util/value_stream.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace pos {

class CartBloc;
class CartItemTile;
class ProductConditionChoices;
class QueryListener;

class BuyBackSalesCart : public QWidget
{
    Q_OBJECT
public:
    // The lines name their conditions from `conditions`' list (none: their ids).
    BuyBackSalesCart(StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr,
                     QueryListener *conditions = nullptr);

    QList<CartItemTile *> tiles() const;
    // The card actions of the line `key`.
    void plus(const QString &key);
    void minus(const QString &key);
    void askToRemove(const QString &key);
    void openSerialSelector(const QString &key);

private:
    void showCart(const CartModel *cart);
    const CartItemModel *lineOf(const QString &key) const;
    void step(const QString &key, bool add);

    StoreModel m_store;
    CartBloc &m_cartBloc;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_lines = nullptr;
    ProductConditionChoices *m_conditionNames = nullptr;
    StreamSubscription m_subscription;
};

} // namespace pos
