#include "widget/invoice_buttons/invoice_open_button.h"

#include "model/json.h"
#include "model/sales_model_api.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"

#include <QPointer>
#include <QPushButton>

namespace pos {

InvoiceViewKind invoiceViewKindOf(const QString &type)
{
    if (type.contains(QLatin1String("transfer"), Qt::CaseInsensitive) || type == QLatin1String("Purchase") ||
        type == QLatin1String("PurchaseCustomer"))
        return InvoiceViewKind::purchase;
    if (type == QLatin1String("BuyBackPurchase"))
        return InvoiceViewKind::buybackPurchase;
    if (type == QLatin1String("BuyBackSales"))
        return InvoiceViewKind::buybackSales;
    return InvoiceViewKind::sales;
}

namespace {

QPushButton *numberButton(const QString &number)
{
    auto *button = new QPushButton(number);
    button->setObjectName(QStringLiteral("invoiceNumber"));
    button->setFlat(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 600; text-align: left; }").arg(getPrimaryColor().name()));
    return button;
}

} // namespace

InvoiceOpenButton::InvoiceOpenButton(QString invoiceNumber, StoreModel store, std::optional<TerminalModel> terminal,
                                     ScreenContext context, QWidget *parent)
    : BusyButtonCell(numberButton(invoiceNumber), QStringLiteral("invoiceOpenBusy"), parent)
    , m_invoiceNumber(std::move(invoiceNumber))
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_context(context)
{
    setObjectName(QStringLiteral("invoiceOpenButton"));
    connect(button(), &QPushButton::clicked, this, [this] { press(); });
}

QCoro::Task<void> InvoiceOpenButton::press()
{
    if (isBusy())
        co_return;
    setBusy(true);
    QPointer<InvoiceOpenButton> self(this);
    const StoreModel store = m_store;
    const ScreenContext context = m_context;
    try {
        bool ok = false;
        const qint64 number = m_invoiceNumber.toLongLong(&ok);
        if (!ok)
            throw std::runtime_error(("Invalid invoice number: " + m_invoiceNumber).toStdString());
        const ApiResponse response = co_await api::getInvoiceByNumber(number, store.id);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            const SalesModelAPI bundle = SalesModelAPI::fromJson(response.data.get());
            QWidget *page = nullptr;
            switch (invoiceViewKindOf(bundle.invoice.type.value_or(QString()))) {
            case InvoiceViewKind::purchase:
                if (context.purchaseInvoiceView && *context.purchaseInvoiceView)
                    page = (*context.purchaseInvoiceView)(bundle.invoice, store);
                break;
            case InvoiceViewKind::sales:
                if (context.salesInvoiceView && *context.salesInvoiceView)
                    page = (*context.salesInvoiceView)(bundle.invoice, store);
                break;
            case InvoiceViewKind::buybackPurchase:
                if (context.buybackPurchaseInvoiceView && *context.buybackPurchaseInvoiceView)
                    page = (*context.buybackPurchaseInvoiceView)(bundle.invoice, &bundle,
                                                                 m_terminal ? &*m_terminal : nullptr, store);
                break;
            case InvoiceViewKind::buybackSales:
                if (context.buybackSalesInvoiceView && *context.buybackSalesInvoiceView)
                    page = (*context.buybackSalesInvoiceView)(bundle.invoice, store);
                break;
            }
            if (!page) {
                page = new LoadingWidget;
                page->setObjectName(QStringLiteral("invoiceViewStandIn"));
            }
            Navigator::openScreen(this, page);
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    if (self)
        setBusy(false);
}

} // namespace pos
