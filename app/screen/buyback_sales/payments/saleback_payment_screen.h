#pragma once

// The saleback payment screen of one mode (an advance, an extension, the commission due, or buying the pledged items
// back): the totals on the left; the entry row, reference and notes, the payments added, the quick amounts and the
// keypad on the right. It owns its SaleBackPaymentBloc; the cart stays in CartBloc. While a "Pay" runs, the close
// icon and "Back" do nothing; each accepted posting opens the print dialog once.

#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace pos {

class PaymentLoadingIndicator;
class PaymentPanelRow;
class ReferenceMapperCartPaymentWidget;
class SaleBackPaymentBloc;
class SaleBackPaymentCalculatorUI;
class SaleBackPaymentMethodsAdded;
class SaleBackPaymentOptionSelectorUI;
class SalebackPaymentPredictionButtons;
class TotalPriceUI;

class SaleBackPaymentHomeScreen : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the cart owner and the session.
    SaleBackPaymentHomeScreen(SaleBackPaymentType mode, const ScreenContext &context, QWidget *parent = nullptr);
    ~SaleBackPaymentHomeScreen() override;

    // "Advance Payment", "Extend Buyback", "Payment".
    static QString _getAppbarTitle(SaleBackPaymentType mode);

    SaleBackPaymentType mode() const { return m_mode; }
    SaleBackPaymentBloc &bloc() const { return *m_salebackPaymentBloc; }
    bool isShowingLoadingIndicator() const;
    QToolButton *closeIcon() const { return m_close; }
    QLabel *title() const { return m_title; }
    TotalPriceUI *totals() const { return m_totals; }
    SaleBackPaymentOptionSelectorUI *optionSelector() const { return m_optionSelector; }
    ReferenceMapperCartPaymentWidget *referenceMapper() const { return m_reference; }
    SaleBackPaymentMethodsAdded *paymentsAdded() const { return m_paymentsAdded; }
    SalebackPaymentPredictionButtons *quickAmounts() const { return m_quickAmounts; }
    SaleBackPaymentCalculatorUI *keypad() const { return m_keypad; }

    // The close icon and "Back": closes the screen unless a "Pay" is running.
    void leave();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void listenForPrintDialog();

    SaleBackPaymentType m_mode;
    const ScreenContext *m_context = nullptr;
    SaleBackPaymentBloc *m_salebackPaymentBloc = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_title = nullptr;
    QStackedWidget *m_body = nullptr;
    PaymentLoadingIndicator *m_loading = nullptr;
    PaymentPanelRow *m_content = nullptr;
    TotalPriceUI *m_totals = nullptr;
    SaleBackPaymentOptionSelectorUI *m_optionSelector = nullptr;
    ReferenceMapperCartPaymentWidget *m_reference = nullptr;
    SaleBackPaymentMethodsAdded *m_paymentsAdded = nullptr;
    SalebackPaymentPredictionButtons *m_quickAmounts = nullptr;
    SaleBackPaymentCalculatorUI *m_keypad = nullptr;
    StreamSubscription m_loadingSubscription;
    StreamSubscription m_documentSubscription;
    StreamSubscription m_postedCartSubscription;
};

} // namespace pos
