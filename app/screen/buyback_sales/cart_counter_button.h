#pragma once

// The quantity field of a saleback cart line: the shared return quantity control with the saleback's rule (whole
// units up to what the pledged line sold less what came back, the quantity of a serial-numbered line following its
// serial numbers).

#include "model/cart_item_model.h"
#include "widget/returns/return_cart_counter_widget.h"

namespace pos {

class SalebackCartCounterButton : public ReturnCartCounterWidget
{
    Q_OBJECT
public:
    SalebackCartCounterButton(CartItemModel line, CartBloc &cartBloc, QWidget *parent = nullptr);

    static ReturnQuantityRule quantityRule(const CartItemModel &line);
};

} // namespace pos
