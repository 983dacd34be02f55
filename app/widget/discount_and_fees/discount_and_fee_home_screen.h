#pragma once

// The page on which the cashier puts one manual discount or one fee on the cart of a flow: a total panel beside
// the input column (kind, amount kind, amount, reason and keypad). "Update Total" hands the entry to the cart and
// closes the page; the close icon and "Back" close it without a change.

#include "model/store.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace pos {

class AuthenticationProvider;
class CartBloc;
class DiscountAndFeeBloc;
class DiscountAndFeeBlocProvider;
class DiscountAndFeeCalculatorUI;
class DiscountAndFeeOptionSelectorUI;
class PaymentPanelRow;
class DiscountAndFeeReason;
class DiscountAndFeeTotalPriceUI;

// The page body while the bloc's loading flag is set: "Loading...." and a small spinner on a light grey panel.
class DiscountAndFeeLoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit DiscountAndFeeLoadingIndicator(QWidget *parent = nullptr);
};

class DiscountAndFeeHomeScreen : public QWidget
{
    Q_OBJECT
public:
    // The store (currency and decimals) is read from the session once, when the page opens.
    DiscountAndFeeHomeScreen(CartType cartType, CartBloc &cartBloc, const AuthenticationProvider *session,
                             QWidget *parent = nullptr);
    DiscountAndFeeHomeScreen(CartType cartType, CartBloc &cartBloc, const StoreModel &store, QWidget *parent = nullptr);
    ~DiscountAndFeeHomeScreen() override;

    CartType cartType() const { return m_cartType; }
    DiscountAndFeeBloc &bloc() const { return *m_bloc; }
    DiscountAndFeeOptionSelectorUI *optionSelector() const { return m_optionSelector; }
    DiscountAndFeeReason *reason() const { return m_reason; }
    DiscountAndFeeCalculatorUI *calculator() const { return m_calculator; }
    DiscountAndFeeTotalPriceUI *totalPrice() const { return m_totalPrice; }
    bool isShowingLoading() const;
    bool isPageClosed() const { return m_closed; }

    // Closes the page once: tells whoever pushed it, and closes the window when the page is one.
    void closePage();

signals:
    // The page is done (closed by the icon, "Back" or after a commit); the one who pushed it takes it away.
    void closed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    DiscountAndFeeHomeScreen(CartType cartType, CartBloc &cartBloc, std::optional<StoreModel> store, QWidget *parent);
    void fitContentWidth();

    CartType m_cartType;
    std::unique_ptr<DiscountAndFeeBloc> m_bloc;
    DiscountAndFeeBlocProvider *m_provider = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_empty = nullptr;
    DiscountAndFeeLoadingIndicator *m_loading = nullptr;
    PaymentPanelRow *m_content = nullptr;
    DiscountAndFeeOptionSelectorUI *m_optionSelector = nullptr;
    DiscountAndFeeReason *m_reason = nullptr;
    DiscountAndFeeCalculatorUI *m_calculator = nullptr;
    DiscountAndFeeTotalPriceUI *m_totalPrice = nullptr;
    StreamSubscription m_loadingSubscription;
    bool m_closed = false;
};

} // namespace pos
