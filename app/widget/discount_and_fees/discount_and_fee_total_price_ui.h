#pragma once

// The total panel of the discount-and-fee page: the cart's subtotal, the entry being typed and the balance that
// results. It shows the one entry on the subtotal alone; the cart's existing entries, offers and payments play no
// part.

#include "model/cart.h"
#include "model/store.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

namespace pos {

class CartBloc;
class DiscountAndFeeAmountLabel;
class DiscountAndFeeBloc;

// What the panel shows, as numbers.
struct DiscountAndFeeTotals
{
    double totalPaying = 0;
    double discount = 0;
    double fee = 0;
    double balanceToCollect = 0;
};

// The figures for subtotal S and the typed amount: a percentage is taken of S.
DiscountAndFeeTotals discountAndFeeTotals(double subTotal, DiscountFeeType kind, DiscountFeeAmountType amountType,
                                          const QString &amountText);

class DiscountAndFeeTotalPriceUI : public QWidget
{
    Q_OBJECT
public:
    // The page's bloc is found through `parent`'s DiscountAndFeeBlocProvider.
    DiscountAndFeeTotalPriceUI(CartType cartType, CartBloc &cartBloc, StoreModel store, QWidget *parent);
    ~DiscountAndFeeTotalPriceUI() override;

    // The title and the amount text of a row: "totalPaying", "discount", "fee", "balanceToCollect".
    QString titleText(const QString &row) const;
    QString amountText(const QString &row) const;

private:
    void addRow(const QString &row, const QColor &amountColour);
    void refresh();

    CartType m_cartType;
    CartBloc &m_cartBloc;
    StoreModel m_store;
    DiscountAndFeeBloc &m_bloc;
    // The panel's own copies of the input.
    DiscountFeeType m_kind = DiscountFeeType::discount;
    DiscountFeeAmountType m_amountType = DiscountFeeAmountType::fixed;
    QString m_amountText;
    QHash<QString, DiscountAndFeeAmountLabel *> m_amounts;
    std::shared_ptr<const CartModel> m_cart;
    StreamSubscription m_cartSubscription;
    StreamSubscription m_kindSubscription;
    StreamSubscription m_amountTypeSubscription;
    StreamSubscription m_amountSubscription;
};

} // namespace pos
