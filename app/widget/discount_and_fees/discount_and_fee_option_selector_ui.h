#pragma once

// The input row of the discount-and-fee page (kind, amount kind, amount) and its reason field. Every change is
// published on the page's bloc; the amount field follows the bloc's amount, so keypad and field always agree.

#include "model/store.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace pos {

class DiscountAndFeeBloc;

class DiscountAndFeeOptionSelectorUI : public QWidget
{
    Q_OBJECT
public:
    // The page's bloc is found through `parent`'s DiscountAndFeeBlocProvider; the store gives the currency prefix.
    DiscountAndFeeOptionSelectorUI(const StoreModel *store, QWidget *parent);
    ~DiscountAndFeeOptionSelectorUI() override;

    QComboBox *kindField() const { return m_kind; }
    QComboBox *amountTypeField() const { return m_amountType; }
    QLineEdit *amountField() const { return m_amount; }
    DiscountFeeType selectedKind() const { return m_selectedKind; }
    DiscountFeeAmountType selectedAmountType() const { return m_selectedAmountType; }

private:
    DiscountAndFeeBloc &m_bloc;
    QComboBox *m_kind = nullptr;
    QComboBox *m_amountType = nullptr;
    QLineEdit *m_amount = nullptr;
    // The selector's own choice, kept equal to the bloc's as it publishes every change it makes.
    DiscountFeeType m_selectedKind = DiscountFeeType::discount;
    DiscountFeeAmountType m_selectedAmountType = DiscountFeeAmountType::fixed;
    StreamSubscription m_amountSubscription;
};

class DiscountAndFeeReason : public QWidget
{
    Q_OBJECT
public:
    explicit DiscountAndFeeReason(QWidget *parent);

    QPlainTextEdit *field() const { return m_field; }

private:
    DiscountAndFeeBloc &m_bloc;
    QPlainTextEdit *m_field = nullptr;
};

} // namespace pos
