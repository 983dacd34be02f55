#pragma once

// The keypad of the discount-and-fee page: digits, point, "00", clear, backspace, "Update Total" and "Back". Each key
// publishes the next amount text on the page's bloc; "Update Total" turns the input into a cart entry.

#include "model/cart.h"
#include "model/store.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QGridLayout;
class QPushButton;

namespace pos {

class CartBloc;
class DiscountAndFeeBloc;
class FeeOrDiscountModel;

// The amount text after a key ("0".."9", "00", ".", "Clear", "backspace"); none when the key changes nothing.
std::optional<QString> discountAndFeeAmountAfterKey(const QString &amount, const QString &key);

// The entry "Update Total" commits for the cart type: `original` is false only on the two sales-return carts.
FeeOrDiscountModel discountAndFeeEntry(CartType cartType, DiscountFeeType kind, DiscountFeeAmountType amountType,
                                       double amount, const QString &reason);

class DiscountAndFeeCalculatorUI : public QWidget
{
    Q_OBJECT
public:
    // The page's bloc is found through `parent`'s DiscountAndFeeBlocProvider.
    DiscountAndFeeCalculatorUI(CartType cartType, CartBloc &cartBloc, QWidget *parent);
    ~DiscountAndFeeCalculatorUI() override;

    QPushButton *key(const QString &objectName) const;
    // Whether "Update Total" stands in its place (else the inert "empty" key).
    bool canUpdateTotal() const;

signals:
    // "Back", or a committed entry: the page should close.
    void closeRequested();

private:
    QPushButton *addKey(int row, int column, const QString &label, const QString &objectName);
    void pressKey(const QString &key);
    void refreshUpdateKey();
    void _updateTotal();

    CartType m_cartType;
    CartBloc &m_cartBloc;
    DiscountAndFeeBloc &m_bloc;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_updateKey = nullptr;
    std::shared_ptr<const CartModel> m_cart;
    StreamSubscription m_cartSubscription;
    StreamSubscription m_amountSubscription;
};

} // namespace pos
