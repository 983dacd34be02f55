#pragma once

// The left half of the saleback screen: the pledge's number and its pledged lines, one tile each; a tap moves one
// unit of a line into the saleback cart, or opens the serial selector for a line with serial numbers.

#include "model/cart.h"
#include "model/invoice_line.h"
#include "util/value_stream.h"

#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class CartBloc;
class ReturnProductListingItemTile;

class BuyBackSalesProductListingSection : public QWidget
{
    Q_OBJECT
public:
    explicit BuyBackSalesProductListingSection(CartBloc &cartBloc, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QList<ReturnProductListingItemTile *> pledgedLineTiles() const;
    // `_buildCard`: the tap on a pledged line with the cart as it is now.
    void _buildCard(const PurchaseModel &pledged);

private:
    void showCart(const CartModel *cart);

    CartBloc &m_cartBloc;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_lines = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    StreamSubscription m_subscription;
};

} // namespace pos
