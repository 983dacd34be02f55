#pragma once

// The quantity of a return line, described by data so that every return flow shares it: a read-only field with the
// line's quantity; a tap opens "Edit Quantity" unless the line's quantity follows its serial numbers. "Update"
// replaces the line's quantity with the typed one, up to the most that may still be returned, and the dialog closes
// whatever the outcome. The sales and purchase returns' counters are this control with their flow's rule.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/cart_item_model.h"
#include "model/invoice_line.h"
#include "util/enum/enums.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <functional>

namespace pos {

class CartBloc;

struct ReturnQuantityRule
{
    CartType cartType = CartType::sales_return;
    // The most the line may hold.
    double maximum = 0;
    // Only whole numbers are taken ("Please provide a whole number" otherwise, the quantity unchanged).
    bool wholeNumbers = false;
    // The quantity is the count of the line's serial numbers: a tap only says so.
    bool serialNumbered = false;
    // What the field and the dialog accept as typed.
    QRegularExpression pattern;
    // The line handed to the cart owner, with the quantity override, for a new quantity.
    std::function<CartItemModel(double quantity)> lineAt;
};

class ReturnCartCounterWidget : public QLineEdit
{
    Q_OBJECT
public:
    ReturnCartCounterWidget(double quantity, ReturnQuantityRule rule, CartBloc &cartBloc, QWidget *parent = nullptr);

    const ReturnQuantityRule &rule() const { return m_rule; }
    // The open "Edit Quantity" dialog, or null.
    CustomAlertDialog *dialog() const;
    // A tap: the serial-number notice or the dialog.
    void tap();
    // "Update" with `typed`.
    void update(const QString &typed);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ReturnQuantityRule m_rule;
    CartBloc &m_cartBloc;
    QPointer<CustomAlertDialog> m_dialog;
};

// The rule of a purchase-return line of `cartType` (purchase_return or customer_purchase_return): whole numbers up
// to what is left of the purchased line rounded to a whole number, the line keeping its purchased line and reason.
ReturnQuantityRule purchaseReturnQuantityRule(CartType cartType, const PurchaseModel &purchase,
                                              const CartItemModel &line);

// The supplier return's control, given the line's quantity, its purchased line and the line.
class PurchaseReturnCartCounterWidget : public ReturnCartCounterWidget
{
    Q_OBJECT
public:
    PurchaseReturnCartCounterWidget(double quantity, PurchaseModel purchase, CartItemModel line, CartBloc &cartBloc,
                                    QWidget *parent = nullptr);
};

// The customer return's control, given the line only.
class CustomerPurchaseReturnCartCounterWidget : public ReturnCartCounterWidget
{
    Q_OBJECT
public:
    CustomerPurchaseReturnCartCounterWidget(CartItemModel line, CartBloc &cartBloc, QWidget *parent = nullptr);
};

} // namespace pos
