#pragma once

// The lower half of the payment column: the quick amounts (what is due and a few round amounts above it) and the
// keypad that edits the amount being typed, with the Pay and Back keys. Neither adds an entry: a chosen amount
// lands in the amount field.

#include "model/cart.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"
#include "widget/payment/payment_shared.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QGridLayout;
class QPushButton;

namespace pos {

class AuthenticationProvider;
class CartPaymentBloc;

class PaymentPredictionButtons : public QWidget
{
    Q_OBJECT
public:
    PaymentPredictionButtons(CartType cartType, const ScreenContext &context, QWidget *parent);
    ~PaymentPredictionButtons() override;

    // The buttons' amounts as shown ("£12.50"), and their small labels ("Return", "Collect"; empty otherwise).
    QStringList amountTexts() const;
    QStringList captions() const;
    QList<QPushButton *> buttons() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCart(const CartModel &cart);
    // Lays the buttons out in as many to a row as the width takes.
    void placeButtons();

    CartType m_cartType;
    const ScreenContext *m_context = nullptr;
    std::optional<StoreModel> m_store;
    CartPaymentBloc &m_bloc;
    QGridLayout *m_grid = nullptr;
    QList<QPushButton *> m_buttons;
    int m_perRow = 0;
    StreamSubscription m_cartSubscription;
};

class CartPaymentCalculatorUI : public QWidget
{
    Q_OBJECT
public:
    CartPaymentCalculatorUI(CartType cartType, const ScreenContext &context, QWidget *parent);
    ~CartPaymentCalculatorUI() override;

    QPushButton *key(const QString &objectName) const;
    // Pay and Back.
    void pay();
    void back();
    void setKeyHeight(int height);

signals:
    // Back: the screen closes (it decides whether it may).
    void backRequested();

private:
    QPushButton *addKey(int row, int column, const QString &label, const QString &objectName);
    void pressKey(const QString &key);

    CartType m_cartType;
    const ScreenContext *m_context = nullptr;
    CartPaymentBloc &m_bloc;
    QGridLayout *m_grid = nullptr;
    std::shared_ptr<const CartModel> m_cart;
    StreamSubscription m_cartSubscription;
};

} // namespace pos
