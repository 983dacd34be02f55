#pragma once

// Payment entries: the row that adds one (amount field, the live "PaymentMethod" drop-down, "Add Payment") and the
// list of the cart's entries with their removal. The card tests, the amount rules and the card confirmation are
// shared with the other payment screens (widget/payment/).

#include "model/cart.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"
#include "widget/payment/payment_shared.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace pos {

class CartBloc;
class CartPaymentBloc;
class LiveQuery;

class PaymentOptionSelectorUI : public QWidget
{
    Q_OBJECT
public:
    // The screen's bloc and the cart owner are found through `parent`.
    PaymentOptionSelectorUI(CartType cartType, const ScreenContext &context, QWidget *parent);
    ~PaymentOptionSelectorUI() override;

    QLineEdit *amountField() const { return m_amount; }
    QComboBox *methods() const { return m_methods; }
    QPushButton *addButton() const { return m_add; }
    // The names offered now, and the chosen one (empty: none).
    QStringList offered() const { return m_offered; }
    QString chosenMethod() const { return m_chosen; }
    void chooseMethod(const QString &name);

    QCoro::Task<void> addPayment();

private:
    void showMethods(const QStringList &names);
    QCoro::Task<void> _addPayment(CartModel cart, QString name, QString text);

    CartType m_cartType;
    const ScreenContext *m_context = nullptr;
    std::optional<StoreModel> m_store;
    CartPaymentBloc &m_bloc;
    QLineEdit *m_amount = nullptr;
    QWidget *m_methodsBox = nullptr;
    QComboBox *m_methods = nullptr;
    QPushButton *m_add = nullptr;
    LiveQuery *m_query = nullptr;
    QStringList m_documentNames;
    QStringList m_offered;
    QString m_chosen;
    std::shared_ptr<const CartModel> m_cart;
    StreamSubscription m_cartSubscription;
    StreamSubscription m_textSubscription;
};

class CartPaymentMethodsAdded : public QWidget
{
    Q_OBJECT
public:
    CartPaymentMethodsAdded(CartType cartType, const ScreenContext &context, QWidget *parent);
    ~CartPaymentMethodsAdded() override;

    // The tiles' texts in order ("Cash: £10.00").
    QStringList tileTexts() const;
    void remove(const QString &name);
    void setRowHeight(int height);

private:
    void showCart(const CartModel &cart);

    CartType m_cartType;
    CartBloc *m_cartBloc = nullptr;
    std::optional<StoreModel> m_store;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_tiles = nullptr;
    std::shared_ptr<const CartModel> m_cart;
    StreamSubscription m_cartSubscription;
    int m_height = 60;
};

} // namespace pos
