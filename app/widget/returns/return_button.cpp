/*
 * Runs a return from the press of an invoice's button to the opened return screen. press() enters
 * the invoice number in a shared in-flight record and starts dispatch(), which looks the invoice
 * up, chooses a flow, checks or sets the party and lets startReturnFlow() fill the cart and
 * navigate; an expired pledge gets a dialog instead. Controls, router and cart owner may vanish at
 * any wait, so they are held through guarded pointers or a lifetime token and checked again
 * afterwards. When the dispatch ends, the record's signal frees the waiting buttons.
 */
#include "widget/returns/return_button.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/openers/screen_openers.h"
#include "widget/payment/payment_icons.h"
#include "widget/returns/return_dispatch.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "util/logging.h"
#include <QCoroTimer>

namespace pos {

Q_LOGGING_CATEGORY(lcReturnButton, "pos.return.button")

namespace {

const QColor kDarkRed(0xB7, 0x1C, 0x1C);
const QColor kReturnButtonRed(0xF4, 0x43, 0x36);
const QColor kReturnButtonGreen(0x4C, 0xAF, 0x50);

QPushButton *returnPressButton()
{
    auto *button = new QPushButton(cancelledCircleIcon(Qt::white), QStringLiteral("Return"));
    button->setObjectName(QStringLiteral("returnButtonPress"));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 6px "
                       "12px; font-weight: 600; }")
            .arg(kDarkRed.name()));
    return button;
}

// A clock supplied by the context takes precedence over the system-wide one.
qint64 nowOf(const ScreenContext &context)
{
    return context.nowMs ? context.nowMs() : Clock::nowMs();
}

} // namespace

// The bundle must name the party its flow needs: a supplier for supplierPurchaseReturn, a customer
// for the other flows except the guest return, which sets no party. The arguments are taken by
// value so that they live on in the coroutine while it waits.
QCoro::Task<void> startReturnFlow(ReturnFlow flow, SalesModelAPI bundle, CartBloc *cartBloc, QPointer<AppRouter> router,
                                  bool salesReturnOverList)
{
    switch (flow) {
    case ReturnFlow::supplierPurchaseReturn:
        // The cart gets its lines and then its party before the router moves, so the return screen
        // opens on a cart that is ready.
        cartBloc->changePurchaseListForPurchaseReturnCart(bundle);
        cartBloc->changeSupplierForCart(CartType::purchase_return, *bundle.supplier);
        if (router)
            router->go(paths::supplierPurchaseReturn);
        break;
    case ReturnFlow::customerSalesReturn: {
        // cartBloc is a plain pointer and cannot tell when its object is gone. The token is taken
        // before the wait and tested after it, before the pointer is used again.
        const std::weak_ptr<const void> alive = cartBlocLifetime(cartBloc);
        const CustomerModel customer = *bundle.customer;
        co_await cartBloc->changeSalesListForCustomerSalesReturnCart(bundle);
        if (alive.expired())
            co_return;
        cartBloc->changeCustomerForCart(CartType::sales_return, customer);
        // Over the list, so that going back shows it again; else in its place.
        if (router && salesReturnOverList)
            router->openScreen(paths::customerSalesReturn);
        else if (router)
            router->go(paths::customerSalesReturn);
        break;
    }
    case ReturnFlow::customerPurchaseReturn:
        cartBloc->changePurchaseListForCustomerPurchaseReturnCart(bundle);
        cartBloc->changeCustomerForCart(CartType::customer_purchase_return, *bundle.customer);
        if (router)
            router->go(paths::customerPurchaseReturn);
        break;
    case ReturnFlow::saleback:
        cartBloc->changeBuybackListForSalebackCart(bundle);
        cartBloc->changeCustomerForCart(CartType::saleback, *bundle.customer);
        if (router)
            router->go(paths::customerSaleback);
        break;
    case ReturnFlow::guestSalesReturn: {
        const std::weak_ptr<const void> alive = cartBlocLifetime(cartBloc);
        co_await cartBloc->changeSalesListForGuestSalesReturnCart(bundle);
        if (alive.expired())
            co_return;
        if (router)
            router->go(paths::customerGuestReturn);
        break;
    }
    // Neither opens a return screen here; dispatch() shows the dialog for an expired pledge before
    // it would get this far.
    case ReturnFlow::expiredPledge:
    case ReturnFlow::none:
        break;
    }
}

namespace {

// Where a press was made: the router's location and the page shown on the control's navigator. A reply that comes
// after the cashier left it (another location, or a page opened over the list) belongs to nothing on screen.
struct Origin
{
    QString location;
    // Tells a control that never sat on a navigator from one whose navigator has since been
    // destroyed; the pointer below is null in both cases.
    bool onNavigator = false;
    QPointer<Navigator> navigator;
    QPointer<QWidget> page;
};

// With no control, or none on a navigator, the location alone identifies the place.
Origin originOf(QWidget *control, const AppRouter *router)
{
    Origin origin;
    origin.location = router ? router->location() : QString();
    if (Navigator *navigator = control ? Navigator::nearest(control) : nullptr) {
        origin.onNavigator = true;
        origin.navigator = navigator;
        // The last page in the list is taken as the one being shown.
        if (!navigator->pages().isEmpty())
            origin.page = navigator->pages().last().widget;
    }
    return origin;
}

// A router that has gone counts as having left. On a navigator, the same page widget must still be
// the last one, so a page opened on top makes this false even though the location is unchanged.
bool stillAt(const Origin &origin, const AppRouter *router)
{
    if (!router || router->location() != origin.location)
        return false;
    if (!origin.onNavigator)
        return true;
    return origin.navigator && origin.page && !origin.navigator->pages().isEmpty() &&
           origin.navigator->pages().last().widget == origin.page;
}

// Ends the invoice's dispatch in the list's record however the dispatch ends.
struct InFlightEntry
{
    QPointer<ReturnsInFlight> inFlight;
    qint64 number = 0;
    // A destructor covers early co_return, exceptions and the normal end alike. The record is
    // checked first because it can be destroyed together with its list while the dispatch waits.
    ~InFlightEntry()
    {
        if (inFlight)
            inFlight->end(number);
    }
};

// The dispatch itself, on copies: the control may go while it runs (a navigation takes its list away, a grid makes
// the row's control anew).
QCoro::Task<void> dispatch(QPointer<ReturnButton> self, InvoiceModel invoice, bool selectPartyFirst,
                           bool areaBeforeLookup, const ScreenContext *context, QPointer<ReturnsInFlight> inFlight)
{
    // Declared first, so it is destroyed after the other locals and the buttons are freed last.
    const InFlightEntry entry{inFlight, invoice.number};
    QPointer<AuthenticationProvider> session(context->session);
    QPointer<AppRouter> router(context->router);
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(context->cartBloc);
    try {
        // Thrown inside the try block, so that a missing session, cart owner or router ends in the
        // same toast as a failed lookup.
        if (!session || !context->cartBloc || !router)
            throw std::runtime_error("The terminal session is not ready");
        if (!session->store())
            throw std::runtime_error("No store in the terminal session");
        // Copied now, so the lookup does not depend on the session still holding this store after
        // the wait below.
        const QString storeId = session->store()->id;

        // Runs before the lookup, so it has already happened even if the lookup then fails.
        if (selectPartyFirst)
            co_await session->clearUsers();
        // An early form of the area check made again after the reply; it spares a lookup whose
        // result would be refused anyway.
        if (!selectPartyFirst && areaBeforeLookup) {
            const QString location = router->location();
            if (!location.startsWith(paths::terminalCustomer) && !location.startsWith(paths::terminalSupplier)) {
                toast(QStringLiteral("Please select the customer / supplier from terminal before processing return !"));
                co_return;
            }
        }

        // Taken right before the lookup, so only a move made during the lookup counts as leaving.
        // If the control has already gone, just the location is compared.
        const Origin origin = originOf(self, router);
        const ApiResponse response = co_await api::getInvoiceByNumber(invoice.number, storeId);
        if (!stillAt(origin, router)) {
            // The cashier went elsewhere meanwhile: no cart is replaced and nothing opens over another page.
            posDebug(lcReturnButton) << "Return of invoice" << invoice.number << "dropped: the list was left";
        } else if (!response.isSuccess()) {
            toast(response.message);
        } else {
            const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
            // Expiry is judged at the time the reply is handled, not at the time of the press.
            const ReturnRoute route = chooseReturnFlow(bundle, nowOf(*context));
            bool proceed = true;
            if (selectPartyFirst) {
                // Only the chosen flow's party becomes current: a document naming both opens its purchase return.
                if (session && route.flow == ReturnFlow::supplierPurchaseReturn) {
                    // The party is set up before its dashboard opens. The router is tested again
                    // afterwards because it may have gone during the wait.
                    co_await session->setupSupplier(*bundle.supplier);
                    if (router)
                        router->go(paths::supplierDashboard);
                } else if (session && isCustomerFlow(route.flow)) {
                    co_await session->setupCustomer(*bundle.customer);
                    if (router)
                        router->go(paths::customerDashboard);
                }
            } else {
                // The location is read afresh after the lookup. In the right area, the session's
                // party ids are then compared with the document's; an absent party is passed as
                // nullopt, and a returned text is the reason for refusing.
                const QString location = router ? router->location() : QString();
                if (!location.startsWith(paths::terminalCustomer) && !location.startsWith(paths::terminalSupplier)) {
                    toast(QStringLiteral(
                        "Please select the customer / supplier from terminal before processing return !"));
                    proceed = false;
                } else if (const std::optional<QString> refusal = partyMismatchRefusal(
                               route.flow, bundle,
                               session && session->customer() ? std::optional<QString>(session->customer()->id)
                                                              : std::nullopt,
                               session && session->supplier() ? std::optional<QString>(session->supplier()->id)
                                                              : std::nullopt)) {
                    toast(*refusal);
                    proceed = false;
                }
            }
            if (proceed && selectPartyFirst) {
                // After the pause, a buyback purchase moves on to the buyback list, so the list is
                // in place before the flow or the expiry dialog opens.
                co_await QCoro::sleepFor(ReturnButton::kPartyPause);
                if (router && bundle.invoice.type.value_or(QString()) == QLatin1String("BuyBackPurchase"))
                    router->go(paths::customerBuybackList);
            }
            // Several waits lie behind this point, so the cart owner's token is tested before its
            // pointer is used.
            if (proceed && !cartBlocAlive.expired()) {
                if (route.flow == ReturnFlow::expiredPledge) {
                    // If the control was destroyed by the navigation above, the dialog is placed
                    // over the router's view instead.
                    QWidget *over = self ? static_cast<QWidget *>(self) : (router ? router->view() : nullptr);
                    if (self)
                        self->setBusy(false);
                    ReturnButton::showExpiredPledgeDialog(bundle, route.pledgeExpiry, *context, over);
                    co_return;
                }
                // Awaited, so the invoice stays in flight until its cart is loaded and its screen
                // opened. A flow of none ends quietly.
                if (route.flow != ReturnFlow::none)
                    co_await startReturnFlow(route.flow, bundle, context->cartBloc, router, true);
            }
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    // As the entry ends, every control of the invoice (this one, and those a grid made anew meanwhile) is ready
    // again: also the one under a return screen opened over its list, for when the cashier comes back.
}

} // namespace

// Claims the invoice number for one dispatch. A second press on the same invoice gets false until
// end() has removed the number, even from another control sharing this record.
bool ReturnsInFlight::begin(qint64 number)
{
    if (m_numbers.contains(number))
        return false;
    m_numbers.insert(number);
    return true;
}

// The signal goes out only if the number was really held, so a repeated end() stays silent.
void ReturnsInFlight::end(qint64 number)
{
    if (m_numbers.remove(number))
        emit ended(number);
}

// Without a record from the list, the control makes one of its own, and presses are then held back
// for this control alone.
ReturnButton::ReturnButton(InvoiceModel invoice, bool selectPartyFirst, const ScreenContext &context, QWidget *parent)
    : ReturnButton(std::move(invoice), selectPartyFirst, context, static_cast<ReturnsInFlight *>(nullptr), parent)
{
}

ReturnButton::ReturnButton(InvoiceModel invoice, bool selectPartyFirst, const ScreenContext &context,
                           ReturnsInFlight *inFlight, QWidget *parent)
    : ReturnButton(std::move(invoice), selectPartyFirst, context, inFlight, returnPressButton(), parent)
{
}

// All constructors end here. The context is kept by address, so it must outlive the control and
// any dispatch or dialog started from it. A record made here has the control as its parent and
// goes with it.
ReturnButton::ReturnButton(InvoiceModel invoice, bool selectPartyFirst, const ScreenContext &context,
                           ReturnsInFlight *inFlight, QPushButton *pressButton, QWidget *parent)
    : BusyButtonCell(pressButton, QStringLiteral("returnButtonBusy"), parent)
    , m_invoice(std::move(invoice))
    , m_selectPartyFirst(selectPartyFirst)
    , m_context(&context)
    , m_inFlight(inFlight ? inFlight : new ReturnsInFlight(this))
{
    setObjectName(QStringLiteral("returnButton"));
    // Every item of the invoice is back: there is nothing left to return.
    if (m_invoice.returned.value_or(false)) {
        button()->setText(QStringLiteral("Returned"));
        button()->setIcon(QIcon());
        button()->setEnabled(false);
        button()->setToolTip(QStringLiteral("Every item of this invoice has been returned"));
        button()->setStyleSheet(QStringLiteral("QPushButton { background: #ECEFF1; color: #546E7A; border: none; "
                                               "border-radius: 4px; padding: 6px 12px; font-weight: 600; }"));
        // Leaves before any signal is connected, so neither a click nor a finished dispatch
        // changes a "Returned" button.
        return;
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(button(), &QPushButton::clicked, this, [this] { press(); });
    // A control made while its invoice is in flight (the grid drew the row anew) waits with the others.
    if (m_inFlight->contains(m_invoice.number))
        setBusy(true);
    // The record is shared by a whole list, so each control reacts to its own invoice number only.
    connect(m_inFlight, &ReturnsInFlight::ended, this, [this](qint64 number) {
        if (number == m_invoice.number)
            setBusy(false);
    });
}

// Not a coroutine itself: the checks run while the control surely exists, and dispatch() then
// receives copies and a guarded pointer.
QCoro::Task<void> ReturnButton::press()
{
    // begin() comes last because it enters the number; an earlier refusal must not leave an entry
    // that nobody ends. A refused press gets a task that is already finished.
    if (isBusy() || !m_inFlight || !m_inFlight->begin(m_invoice.number))
        return []() -> QCoro::Task<void> { co_return; }();
    // Must precede dispatch(), which can finish without ever waiting. Its end signal would then
    // come first, and setting busy afterwards would leave the button stuck.
    setBusy(true);
    return dispatch(QPointer<ReturnButton>(this), m_invoice, m_selectPartyFirst, m_areaBeforeLookup, m_context,
                    m_inFlight);
}

// Offers to cancel an expired buyback or go on with the saleback, and returns as soon as the
// dialog is shown.
CustomAlertDialog *ReturnButton::showExpiredPledgeDialog(SalesModelAPI bundle, qint64 expiry,
                                                         const ScreenContext &context, QWidget *parent)
{
    // The buttons are built before the dialog they close, so they share this holder, which is
    // filled in once the dialog exists. The guarded pointer inside turns a close after deletion
    // into a no-op.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    const auto close = [holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    };
    QPointer<AppRouter> router(context.router);
    QWidget *window = parent ? parent->window() : nullptr;
    const InvoiceModel pledge = bundle.invoice;
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>(close),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Cancel Buyback"),
            [close, context = &context, pledge, window = QPointer<QWidget>(window)] {
                close();
                // The dialog fetches the pledge again by its number.
                showBuyBackPurchaseCancelDialog(*context, pledge, window);
            },
            cancelledCircleIcon(Qt::white), kReturnButtonRed),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Proceed Saleback"),
            [close, bundle, context = &context, router] {
                close();
                // The dialog can stay open for any length of time, so the cart owner is checked at
                // the click, not when the dialog was made.
                if (cartBlocLifetime(context->cartBloc).expired())
                    return;
                context->cartBloc->changeBuybackListForSalebackCart(bundle);
                // A bundle without a customer still goes on, leaving the cart's customer as it
                // was.
                if (bundle.customer)
                    context->cartBloc->changeCustomerForCart(CartType::saleback, *bundle.customer);
                if (router)
                    router->go(paths::customerSaleback);
            },
            forwardArrowIcon(Qt::white), kReturnButtonGreen),
    };
    auto *dialog =
        new CustomAlertDialog(buttons, QStringLiteral("Buyback expired"), buybackExpiredMessage(expiry), nullptr,
                              kReturnButtonRed, paymentIcon(PaymentIcon::unknown, kReturnButtonRed), {}, false, window);
    dialog->setObjectName(QStringLiteral("buybackExpiredDialog"));
    // The dialog deletes itself on closing, which also clears the pointer in the holder.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    *holder = dialog;
    // show() does not block, so the calling dispatch ends and frees the invoice's buttons while
    // the dialog is still open.
    dialog->show();
    return dialog;
}

} // namespace pos
