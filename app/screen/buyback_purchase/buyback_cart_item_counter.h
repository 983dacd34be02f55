#pragma once

// The quantity of a pledge line between its minus and plus: read-only, "2" for a whole quantity. A tap opens "Edit
// Quantity", whose "Update" sets the line to the typed whole quantity (it is not added to). Serial-numbered lines
// change only by their serial numbers.

#include "model/cart_item_model.h"

#include <QLineEdit>
#include <QPointer>

namespace pos {

class CartBloc;
class CustomAlertDialog;

class BuybackCartItemCounter : public QLineEdit
{
    Q_OBJECT
public:
    BuybackCartItemCounter(CartItemModel line, CartBloc &cartBloc, QWidget *parent = nullptr);

    // The serial-number notice or the dialog.
    void tap();
    // The open "Edit Quantity" dialog, or null.
    CustomAlertDialog *dialog() const { return m_dialog; }
    // "Update" with `text` in the field: what the dialog does with it; false when it stays open.
    static bool update(const CartItemModel &line, CartBloc &cartBloc, const QString &text);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CartItemModel m_line;
    CartBloc &m_cartBloc;
    QPointer<CustomAlertDialog> m_dialog;
};

} // namespace pos
