#pragma once

// The one screen on which a cart of any flow is paid and posted: the totals on the left; the entry row, reference
// and notes, the entries, the quick amounts and the keypad on the right. The cart stays in CartBloc; the screen owns
// only its CartPaymentBloc. While a checkout is in flight the busy panel shows and the screen cannot be left.

#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

class QStackedWidget;
class QToolButton;

class QLabel;

namespace pos {

class CartPaymentBloc;
class CartPaymentCalculatorUI;
class CartPaymentMethodsAdded;
class CartTotalPriceUI;
class PaymentOptionSelectorUI;
class PaymentPanelRow;
class PaymentPredictionButtons;
class ReferenceMapperCartPaymentWidget;

// "Creating " + the flow's label + "...": the busy panel of a checkout.
class CartPaymentLoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit CartPaymentLoadingIndicator(CartType cartType, QWidget *parent = nullptr);
    static QString label(CartType cartType);
    // Says `note` in place of its own text; an empty note puts its own back.
    void setNote(const QString &note);

private:
    QLabel *m_text = nullptr;
    QString m_ownText;
};

class CartPaymentScreen : public QWidget
{
    Q_OBJECT
public:
    CartPaymentScreen(CartType cartType, const ScreenContext &context, QWidget *parent = nullptr);
    ~CartPaymentScreen() override;

    CartType cartType() const { return m_cartType; }
    CartPaymentBloc &bloc() const { return *m_bloc; }
    bool isShowingBusyPanel() const;
    QToolButton *backArrow() const { return m_backArrow; }
    PaymentOptionSelectorUI *optionSelector() const { return m_optionSelector; }
    CartPaymentMethodsAdded *entries() const { return m_entries; }
    PaymentPredictionButtons *quickAmounts() const { return m_quickAmounts; }
    CartPaymentCalculatorUI *keypad() const { return m_keypad; }
    CartTotalPriceUI *totals() const { return m_totals; }
    ReferenceMapperCartPaymentWidget *referenceMapper() const { return m_reference; }

    // The back arrow and the keypad's Back: closes the screen, unless a checkout is in flight.
    void leave();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitLayout();

    CartType m_cartType;
    const ScreenContext *m_context = nullptr;
    CartPaymentBloc *m_bloc = nullptr;
    QToolButton *m_backArrow = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_empty = nullptr;
    CartPaymentLoadingIndicator *m_loading = nullptr;
    PaymentPanelRow *m_content = nullptr;
    PaymentOptionSelectorUI *m_optionSelector = nullptr;
    CartPaymentMethodsAdded *m_entries = nullptr;
    PaymentPredictionButtons *m_quickAmounts = nullptr;
    CartPaymentCalculatorUI *m_keypad = nullptr;
    CartTotalPriceUI *m_totals = nullptr;
    ReferenceMapperCartPaymentWidget *m_reference = nullptr;
    StreamSubscription m_loadingSubscription;
    StreamSubscription m_resultSubscription;
    StreamSubscription m_reserveSubscription;
};

} // namespace pos
