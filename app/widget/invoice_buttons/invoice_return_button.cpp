/*
 * Starts the return of one invoice from its grid row. A press fetches the invoice afresh, lets
 * chooseReturnFlow decide from the bundle and the current time, and then either shows the expired
 * pledge dialog, starts the chosen flow, or does nothing. The router and cart bloc can disappear
 * during the request, so their lifetimes are watched from before the await and tested after it.
 */
#include "widget/invoice_buttons/invoice_return_button.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "model/json.h"
#include "model/sales_model_api.h"
#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/returns/return_button.h"
#include "widget/returns/return_dispatch.h"

#include <QPointer>
#include <QPushButton>

namespace pos {

namespace {

QPushButton *pressButton(const QString &label)
{
    auto *button = new QPushButton(cancelledCircleIcon(Qt::white), label);
    button->setObjectName(QStringLiteral("invoiceReturnPress"));
    button->setStyleSheet(QStringLiteral("QPushButton { background: #B71C1C; color: white; border: none;"
                                         " border-radius: 4px; padding: 6px 12px; font-weight: 600; }"));
    return button;
}

} // namespace

// Depends on the type alone, with exact matches; a transfer or a missing type gets the plain
// "Return".
QString InvoiceReturnButton::labelFor(const QString &type)
{
    if (type == QLatin1String("BuyBackPurchase"))
        return QStringLiteral("Saleback");
    if (type == QLatin1String("PurchaseCustomer") || type == QLatin1String("Purchase"))
        return QStringLiteral("Return purchase");
    if (type == QLatin1String("Sales"))
        return QStringLiteral("Return sales");
    return QStringLiteral("Return");
}

// The label is worked out in the base initialiser, before `invoice` is moved into its member.
InvoiceReturnButton::InvoiceReturnButton(InvoiceModel invoice, StoreModel store, const ScreenContext &context,
                                         QWidget *parent)
    : BusyButtonCell(pressButton(labelFor(invoice.type.value_or(QString()))), QStringLiteral("invoiceReturnBusy"),
                     parent)
    , m_invoice(std::move(invoice))
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("invoiceReturnButton"));
    connect(button(), &QPushButton::clicked, this, [this] { press(); });
}

QCoro::Task<void> InvoiceReturnButton::press()
{
    if (isBusy())
        co_return;
    const ScreenContext *context = m_context;
    const StoreModel store = m_store;
    const qint64 number = m_invoice.number;
    QPointer<AppRouter> router(context->router);
    QPointer<InvoiceReturnButton> self(this);
    // Taken before the request, so that its expiry afterwards tells that the bloc behind the raw
    // pointer is gone.
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(context->cartBloc);
    setBusy(true);
    bool navigated = false;
    try {
        // Thrown inside the try, so a missing session is toasted and the button is released at the
        // end.
        if (!context->cartBloc || !router)
            throw std::runtime_error("The terminal session is not ready");
        const ApiResponse response = co_await api::getInvoiceByNumber(number, store.id);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
            // The context's own clock is used when it has one, otherwise the shared Clock; the
            // time decides whether a pledge has expired.
            const ReturnRoute route = chooseReturnFlow(bundle, context->nowMs ? context->nowMs() : Clock::nowMs());
            // This branch returns early and skips the release at the end, so busy is cleared here,
            // before the dialog appears.
            if (route.flow == ReturnFlow::expiredPledge) {
                setBusy(false);
                ReturnButton::showExpiredPledgeDialog(bundle, route.pledgeExpiry, *context, this);
                co_return;
            }
            // When no flow applies or the cart bloc has gone, nothing starts and the button simply
            // becomes ready again.
            if (route.flow != ReturnFlow::none && !cartBlocAlive.expired()) {
                // Set before the await, so a flow that completes leaves the cell busy; if it
                // throws, the catch resets the flag and the button returns for another try.
                navigated = true;
                co_await startReturnFlow(route.flow, bundle, context->cartBloc, router, false);
            }
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
        navigated = false;
    }
    if (self && !navigated)
        self->setBusy(false);
}

} // namespace pos
