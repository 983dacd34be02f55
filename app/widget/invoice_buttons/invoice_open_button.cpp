/*
 * Turns a press on a document number into a lookup and a detail page. Both button classes hand
 * their number, store and a page-making function to lookUpAndOpen, which marks the cell busy,
 * awaits the reply, parses it into a bundle and opens the page made from it. The page is chosen
 * from the type in the fetched invoice, not from anything the grid row knew. The screen context is
 * kept as a plain pointer, so it must outlive the buttons.
 */
#include "widget/invoice_buttons/invoice_open_button.h"

#include "model/json.h"
#include "model/sales_model_api.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"
#include "widget/openers/screen_openers.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

namespace pos {

InvoiceViewKind invoiceViewKindOf(const QString &type)
{
    // The transfer test ignores case and matches anywhere in the text, so "StockTransfer" counts
    // as a purchase; the other types must match exactly.
    if (type.contains(QLatin1String("transfer"), Qt::CaseInsensitive) || type == QLatin1String("Purchase") ||
        type == QLatin1String("PurchaseCustomer"))
        return InvoiceViewKind::purchase;
    if (type == QLatin1String("BuyBackPurchase"))
        return InvoiceViewKind::buybackPurchase;
    if (type == QLatin1String("BuyBackSales"))
        return InvoiceViewKind::buybackSales;
    // Any type not matched above, a missing one included, is shown as a sale.
    return InvoiceViewKind::sales;
}

// Narrower than invoiceViewKindOf: a transfer is not matched here, so its return opens the sales
// return page.
bool opensPurchaseReturnView(const QString &type)
{
    return type == QLatin1String("Purchase") || type == QLatin1String("PurchaseCustomer");
}

QWidget *invoiceViewPageOf(const SalesModelAPI &bundle, const StoreModel &store,
                           const std::optional<TerminalModel> &terminal, const ScreenContext &context)
{
    switch (invoiceViewKindOf(bundle.invoice.type.value_or(QString()))) {
    case InvoiceViewKind::purchase:
        return purchaseInvoiceViewPage(context, bundle.invoice, store);
    case InvoiceViewKind::buybackPurchase:
        return buyBackPurchaseViewPage(context, bundle.invoice, bundle, terminal, store);
    case InvoiceViewKind::buybackSales:
        return buyBackSalesViewPage(context, bundle.invoice, store);
    case InvoiceViewKind::sales:
        break;
    }
    return salesInvoiceViewPage(context, bundle.invoice, store);
}

QWidget *returnViewPageOf(const SalesModelAPI &bundle, const StoreModel &store, const ScreenContext &context)
{
    // An invoice can come back without a return, so this is checked before the dereference below;
    // lookUpAndOpen catches the exception and toasts it.
    if (!bundle.invoiceReturn)
        throw std::runtime_error("The reply holds no return document");
    if (opensPurchaseReturnView(bundle.invoice.type.value_or(QString())))
        return purchaseReturnViewPage(context, *bundle.invoiceReturn, store);
    return salesReturnViewPage(context, *bundle.invoiceReturn, store);
}

namespace {

// Made without a parent, because the BusyButtonCell constructor adopts it.
QPushButton *numberButton(const QString &number, const QString &name)
{
    auto *button = new QPushButton(number);
    button->setObjectName(name);
    button->setFlat(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 600; text-align: left; }").arg(getPrimaryColor().name()));
    return button;
}

// The press of both buttons: look the number up, then open the page `pageOf` makes of the bundle, unless the
// button has gone meanwhile.
QCoro::Task<void> lookUpAndOpen(BusyButtonCell *control, QString numberText, bool isReturn, StoreModel store,
                                std::function<QWidget *(const SalesModelAPI &)> pageOf)
{
    // A second call while a lookup is running ends here, so one cell never has two requests in
    // flight.
    if (control->isBusy())
        co_return;
    control->setBusy(true);
    // The grid may delete the cell while the request is awaited; after that point only this
    // guarded pointer is used, not `control`.
    QPointer<BusyButtonCell> self(control);
    try {
        bool ok = false;
        // "1042" parses to 1042, while "A-17" leaves ok false and throws, so no request is sent
        // and the message is toasted.
        const qint64 number = numberText.toLongLong(&ok);
        if (!ok)
            throw std::runtime_error(("Invalid number: " + numberText).toStdString());
        ApiResponse response;
        if (isReturn)
            response = co_await api::getReturnInvoiceByNumber(number, store.id);
        else
            response = co_await api::getInvoiceByNumber(number, store.id);
        // With the cell gone there is no screen to open from and no busy state to clear, so the
        // reply is dropped, even a failed one.
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
            Navigator::openScreen(self, pageOf(bundle));
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    // Reached after success, a failed reply and an exception alike. The cell is tested again
    // because an exception from the awaited call skips the check above.
    if (self)
        self->setBusy(false);
}

} // namespace

// The base class is initialised before the members, so the button's label is read from
// `invoiceNumber` before it is moved away.
InvoiceOpenButton::InvoiceOpenButton(QString invoiceNumber, StoreModel store, std::optional<TerminalModel> terminal,
                                     const ScreenContext &context, QWidget *parent)
    : BusyButtonCell(numberButton(invoiceNumber, QStringLiteral("invoiceNumber")), QStringLiteral("invoiceOpenBusy"),
                     parent)
    , m_invoiceNumber(std::move(invoiceNumber))
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_context(&context)
{
    setObjectName(QStringLiteral("invoiceOpenButton"));
    connect(button(), &QPushButton::clicked, this, [this] { press(); });
}

QCoro::Task<void> InvoiceOpenButton::press()
{
    // The lambda captures copies rather than `this`, so making the page does not depend on the
    // cell's members.
    const StoreModel store = m_store;
    const std::optional<TerminalModel> terminal = m_terminal;
    const ScreenContext *context = m_context;
    return lookUpAndOpen(this, m_invoiceNumber, false, store, [store, terminal, context](const SalesModelAPI &bundle) {
        return invoiceViewPageOf(bundle, store, terminal, *context);
    });
}

InvoiceReturnOpenButton::InvoiceReturnOpenButton(QString returnNumber, StoreModel store, const ScreenContext &context,
                                                 QWidget *parent)
    : BusyButtonCell(numberButton(returnNumber, QStringLiteral("returnNumber")), QStringLiteral("returnOpenBusy"),
                     parent)
    , m_returnNumber(std::move(returnNumber))
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("invoiceReturnOpenButton"));
    connect(button(), &QPushButton::clicked, this, [this] { press(); });
}

QCoro::Task<void> InvoiceReturnOpenButton::press()
{
    const StoreModel store = m_store;
    const ScreenContext *context = m_context;
    // The flag passed as true selects the lookup by return number, whose bundle must then hold the
    // return document.
    return lookUpAndOpen(this, m_returnNumber, true, store, [store, context](const SalesModelAPI &bundle) {
        return returnViewPageOf(bundle, store, *context);
    });
}

} // namespace pos
