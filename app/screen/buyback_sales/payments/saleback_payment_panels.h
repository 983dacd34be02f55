#pragma once

// The parts of the saleback payment screen. Each finds the screen's SaleBackPaymentBloc through its parents and
// follows the saleback cart of the context's CartBloc; a cart without a pledge draws no figures.

#include "model/cart.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pos {

class CartBloc;
class LiveQuery;
class SaleBackPaymentBloc;

// The store the screen's figures are written for: the session's, else one of two decimals.
StoreModel salebackStore(const ScreenContext &context);

// "Collecting advance payment", "Extending buyback", "Loading...", "Creating saleback" and a spinner.
class PaymentLoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentLoadingIndicator(SaleBackPaymentType mode, QWidget *parent = nullptr);
    static QString label(SaleBackPaymentType mode);
};

// The totals on the left: the advance paid so far, or discount and fee fields over "Total Paying", "Balance" and
// "Change".
class TotalPriceUI : public QWidget
{
    Q_OBJECT
public:
    TotalPriceUI(SaleBackPaymentType mode, const ScreenContext &context, QWidget *parent);
    ~TotalPriceUI() override;

    QLineEdit *discountField() const { return m_discount; }
    QLineEdit *feeField() const { return m_fee; }
    // The figure rows as shown, caption then amount ("Total Paying", "£12.50", ...); empty without a pledge.
    QStringList rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    QLineEdit *makeField(const QString &caption, const QString &name, QVBoxLayout *into);
    void addRow(const QString &caption, const QString &amount, const QColor &color);

    SaleBackPaymentType m_mode;
    const ScreenContext *m_context = nullptr;
    StoreModel m_store;
    SaleBackPaymentBloc &m_bloc;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_fee = nullptr;
    QVBoxLayout *m_figures = nullptr;
    QStringList m_rows;
    std::shared_ptr<const CartModel> m_cart;
    std::vector<StreamSubscription> m_subscriptions;
};

// "Amount paying", the live "PaymentMethod" drop-down (every method, in query order) and "Add Payment".
class SaleBackPaymentOptionSelectorUI : public QWidget
{
    Q_OBJECT
public:
    SaleBackPaymentOptionSelectorUI(const ScreenContext &context, QWidget *parent);
    ~SaleBackPaymentOptionSelectorUI() override;

    QLineEdit *amountField() const { return m_amount; }
    QComboBox *methods() const { return m_methods; }
    QPushButton *addButton() const { return m_add; }
    QStringList offered() const { return m_offered; }
    QString chosenMethod() const { return m_chosen; }
    void chooseMethod(const QString &name);
    void addPayment();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMethods(const QStringList &names);

    const ScreenContext *m_context = nullptr;
    StoreModel m_store;
    SaleBackPaymentBloc &m_bloc;
    QLineEdit *m_amount = nullptr;
    QWidget *m_methodsBox = nullptr;
    QWidget *m_methodsPlaceholder = nullptr;
    QComboBox *m_methods = nullptr;
    QPushButton *m_add = nullptr;
    LiveQuery *m_query = nullptr;
    QStringList m_offered;
    QString m_chosen;
    std::shared_ptr<const CartModel> m_cart;
    std::vector<StreamSubscription> m_subscriptions;
};

// One chip per payment of the cart, each with its removal.
class SaleBackPaymentMethodsAdded : public QWidget
{
    Q_OBJECT
public:
    SaleBackPaymentMethodsAdded(const ScreenContext &context, QWidget *parent);
    ~SaleBackPaymentMethodsAdded() override;

    // The chips' texts in order ("Cash £10.00").
    QStringList chipTexts() const;
    // A chip's colour and icon by the method's whole name.
    static QColor chipColor(const QString &name);
    void remove(const QString &name);

private:
    void showCart(const CartModel &cart);

    const ScreenContext *m_context = nullptr;
    StoreModel m_store;
    QWidget *m_chips = nullptr;
    std::shared_ptr<const CartModel> m_cart;
    StreamSubscription m_subscription;
};

// The quick amounts of what is still due.
class SalebackPaymentPredictionButtons : public QWidget
{
    Q_OBJECT
public:
    SalebackPaymentPredictionButtons(SaleBackPaymentType mode, const ScreenContext &context, QWidget *parent);
    ~SalebackPaymentPredictionButtons() override;

    // The amounts offered, as numbers, and the buttons.
    QList<double> amounts() const { return m_amounts; }
    QList<QPushButton *> buttons() const;

private:
    void redraw();

    SaleBackPaymentType m_mode;
    const ScreenContext *m_context = nullptr;
    StoreModel m_store;
    SaleBackPaymentBloc &m_bloc;
    QGridLayout *m_grid = nullptr;
    QList<double> m_amounts;
    std::shared_ptr<const CartModel> m_cart;
    std::vector<StreamSubscription> m_subscriptions;
};

// The keypad: it edits the selected field's text; "Pay" runs the mode's posting, "Back" asks to close.
class SaleBackPaymentCalculatorUI : public QWidget
{
    Q_OBJECT
public:
    SaleBackPaymentCalculatorUI(SaleBackPaymentType mode, const ScreenContext &context, QWidget *parent);
    ~SaleBackPaymentCalculatorUI() override;

    QPushButton *key(const QString &objectName) const;
    void pressKey(const QString &key);
    void setKeyHeight(int height);
    // "Pay" with the current saleback cart (nothing while there is none).
    QCoro::Task<void> pay();

signals:
    void backRequested();

private:
    QCoro::Task<void> _pay(CartModel cart, QPointer<SaleBackPaymentBloc> bloc);
    QCoro::Task<void> post(CartModel cart, double discount, double fee, QPointer<SaleBackPaymentBloc> bloc);

    SaleBackPaymentType m_mode;
    const ScreenContext *m_context = nullptr;
    SaleBackPaymentBloc &m_bloc;
    QGridLayout *m_grid = nullptr;
};

} // namespace pos
