#pragma once

// Payment entries: the row that adds one (amount field, the live "PaymentMethod" drop-down, "Add Payment"), the
// list of the cart's entries with their removal, the card tests and the card confirmation.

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

// The methods offered for a flow, in document order: the purchase side and buyback leave out every name with
// "card" in it; a return with a source invoice, in a store that forces the original methods, offers only the names
// held in one of that invoice's payment names.
QStringList offeredPaymentMethods(const QStringList &names, CartType cartType, bool forceOriginalMethods,
                                  const std::optional<QStringList> &sourceInvoiceMethods);

// The amount an entry stores for the typed text, or the refusal to show: not a finite number ("Enter a valid
// amount"), not above zero; in the sales returns negated when the return's net is below zero.
struct PaymentAmount
{
    std::optional<double> amount;
    QString refusal;
};
PaymentAmount paymentAmountFor(const QString &text, CartType cartType, double salesReturnNet);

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
    ScreenContext m_context;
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
