#pragma once

// The quantity between a cart line's minus and plus buttons on the sales, walk-in sales, repair-job and the two
// purchase carts. It shows the line's quantity; a tap opens "Update Quantity", whose "Update" checks the typed
// quantity and sets the line to it through the cart owner. Serial-numbered lines change only by their serial
// numbers.

#include "model/cart_item_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <optional>

namespace pos {

class CartBloc;
class CustomAlertDialog;

class CartItemCounterTextFieldWidget : public QLineEdit
{
    Q_OBJECT
public:
    // `screen` is Screen::Sales for the sales-type carts and none for the purchase carts.
    CartItemCounterTextFieldWidget(double quantity, ProductModel product, std::optional<ProductBatchModel> batch,
                                   CartType cartType, std::optional<Screen> screen, CartItemModel line,
                                   CartBloc &cartBloc, QWidget *parent = nullptr);
    ~CartItemCounterTextFieldWidget() override;

    // Whether the dialog takes decimals: the batch's (else the product's) partial-quantity flag, and never on the
    // carts that count whole units.
    bool acceptsDecimals() const;
    // The open "Update Quantity" dialog, or null.
    CustomAlertDialog *dialog() const;
    // Whether "Update" is still working (the repair-job cart waits for its sync).
    bool isUpdating() const;

    // What a tap does: the serial-number notice or the dialog.
    void tap();

    // The same field showing another state of its line (its card redrawn in place); an open dialog then updates
    // that state.
    void showLine(double quantity, ProductModel product, std::optional<ProductBatchModel> batch, CartItemModel line);

    // What the dialog works with; it outlives the field, which its cart view may rebuild while the dialog is open.
    struct QuantityUpdate;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openDialog();

    std::shared_ptr<QuantityUpdate> m_state;
};

} // namespace pos
