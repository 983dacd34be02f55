#include "widget/openers/screen_openers.h"

#include "provider/authentication.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/pages/buyback_purchase_reports_pages.h"
#include "route/pages/buyback_sales_reports_pages.h"
#include "route/pages/invoice_view_pages.h"
#include "route/pages/self_checkout_pages.h"
#include "route/pages/staff_pages.h"
#include "route/pages/transaction_history_pages.h"
#include "util/toast.h"
#include "widget/controls/page_top_bar.h"
#include "widget/party_cards/party_cards.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

namespace {

QWidget *standIn(const QString &screenName, const QString &title, QWidget *parent = nullptr)
{
    // Named as a stand-in, never as the screen it stands for: a check of a page by its name cannot pass on it.
    QWidget *page = pendingScreen(title);
    page->setObjectName(QStringLiteral("standInScreen"));
    page->setProperty("standsFor", screenName);
    // With no parent given, the page is left as pendingScreen() made it and the caller places it.
    if (parent)
        page->setParent(parent);
    return page;
}

QString numberTitle(qint64 number)
{
    return QStringLiteral("#") + QString::number(number);
}

// Runs a registry factory if there is one. The result is null for a missing factory as well as for
// a factory that returns null, which lets callers use a single test before falling back.
template<typename Factory, typename... Args>
QWidget *made(const Factory *factory, Args &&...args)
{
    // The pointer is tested first because the second test reads through it; that second test
    // catches an entry that exists but holds no callable.
    if (!factory || !*factory)
        return nullptr;
    return (*factory)(std::forward<Args>(args)...);
}

} // namespace

QWidget *salesInvoiceViewPage(const ScreenContext &context, const InvoiceModel &invoice, const StoreModel &store)
{
    if (QWidget *page = made(findPage(context, pages::salesInvoiceView), invoice, store))
        return page;
    return standIn(QStringLiteral("SalesReportDetailedViewScreen"), numberTitle(invoice.number));
}

QWidget *purchaseInvoiceViewPage(const ScreenContext &context, const InvoiceModel &invoice, const StoreModel &store)
{
    if (QWidget *page = made(findPage(context, pages::purchaseInvoiceView), invoice, store))
        return page;
    return standIn(QStringLiteral("PurchaseReportDetailedViewScreen"), numberTitle(invoice.number));
}

QWidget *buyBackPurchaseViewPage(const ScreenContext &context, const InvoiceModel &invoice, const SalesModelAPI &bundle,
                                 const std::optional<TerminalModel> &terminal, const StoreModel &store)
{
    if (QWidget *page = made(findPage(context, pages::buyBackPurchaseView), invoice, bundle, terminal, store))
        return page;
    return standIn(QStringLiteral("BuyBackPurchaseReportDetailedViewScreen"), numberTitle(invoice.number));
}

QWidget *buyBackSalesViewPage(const ScreenContext &context, const InvoiceModel &invoice, const StoreModel &store)
{
    if (QWidget *page = made(findPage(context, pages::buyBackSalesView), invoice, store))
        return page;
    return standIn(QStringLiteral("BuyBackSalesReportDetailedViewScreen"), numberTitle(invoice.number));
}

QWidget *buyBackPurchaseViewPage(const ScreenContext &context, const InvoiceModel &invoice,
                                 const std::optional<TerminalModel> &terminal, const StoreModel &store)
{
    return buyBackPurchaseViewPage(context, invoice, SalesModelAPI(), terminal, store);
}

QWidget *buyBackViewPageOf(const ScreenContext &context, const SalesModelAPI &bundle,
                           const std::optional<TerminalModel> &terminal, const StoreModel &store)
{
    // A missing type is read as an empty string, which matches neither kind below and so ends in
    // null, like an unknown kind. The comparison is exact, including case: "buybacksales" gives
    // null too.
    const QString type = bundle.invoice.type.value_or(QString());
    if (type == QLatin1String("BuyBackPurchase"))
        return buyBackPurchaseViewPage(context, bundle.invoice, bundle, terminal, store);
    if (type == QLatin1String("BuyBackSales"))
        return buyBackSalesViewPage(context, bundle.invoice, store);
    return nullptr;
}

QWidget *purchaseReturnViewPage(const ScreenContext &context, const InvoiceReturnModel &invoiceReturn,
                                const StoreModel &store)
{
    if (QWidget *page = made(findPage(context, pages::purchaseReturnView), invoiceReturn, store))
        return page;
    return standIn(QStringLiteral("PurchaseReturnReportDetailedViewScreen"), numberTitle(invoiceReturn.returnNumber));
}

QWidget *salesReturnViewPage(const ScreenContext &context, const InvoiceReturnModel &invoiceReturn,
                             const StoreModel &store)
{
    if (QWidget *page = made(findPage(context, pages::salesReturnView), invoiceReturn, store))
        return page;
    return standIn(QStringLiteral("SalesReturnReportDetailedViewScreen"), numberTitle(invoiceReturn.returnNumber));
}

QWidget *buyBackExtendHistoryPage(const ScreenContext &context, const StoreModel &store, QWidget *parent)
{
    if (QWidget *page = made(findPage(context, pages::buyBackExtendHistory), store, parent))
        return page;
    return standIn(QStringLiteral("BuyBackExtendTransactionHistoryHomeScreen"), QStringLiteral("BuyBack Extend"),
                   parent);
}

QWidget *staffDashboardPage(const ScreenContext &context, const StaffModel &staff, const StoreModel &store)
{
    if (QWidget *page = made(findPage(context, pages::staffDashboard), staff, store))
        return page;
    return standIn(QStringLiteral("StaffDashboardScreen"), staff.name);
}

StaffCardComponent *staffCardOpeningDashboard(const ScreenContext &context, const QString &staffId,
                                              const StoreModel &store, QWidget *parent)
{
    auto *card = new StaffCardComponent(staffId, store, parent);
    // The card is both sender and context object, so the connection ends with it and the raw card
    // pointer stays valid inside the handler. The context is captured by address, not copied. The
    // staff test guards the dereference below, since staff() stays empty until the record has been
    // read.
    QObject::connect(card, &PartyCard::dashboardRequested, card, [card, context = &context] {
        if (card->staff())
            Navigator::openScreen(card, staffDashboardPage(*context, *card->staff(), card->store()));
    });
    return card;
}

namespace {

QWidget *cancelStandIn(QWidget *window)
{
    auto *dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("buyBackPurchaseCancelAlertDialog"));
    // The dialog owns itself from here on: done(), which reject() leads to, deletes a dialog with
    // this attribute, so both the button and Esc free it. A caller that keeps the returned pointer
    // must expect it to go.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modality has to be set before show(), as a change has no effect on a window already visible.
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new LoadingWidget(dialog), 1);
    // A visible way out besides Esc.
    auto *close = new QPushButton(QStringLiteral("Close"), dialog);
    close->setObjectName(QStringLiteral("closeBuyBackPurchaseCancel"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
    dialog->resize(480, 320);
    dialog->show();
    return dialog;
}

bool hasCancelDialog(const ScreenContext &context)
{
    // Tells only whether a usable factory is registered. The factory may still return null when
    // called, which the opener has to handle itself.
    const BuyBackPurchaseCancelDialogFactory *factory = findPage(context, pages::buyBackPurchaseCancelDialog);
    return factory && *factory;
}

} // namespace

QWidget *showBuyBackPurchaseCancelDialog(const ScreenContext &context, const StoreModel &store,
                                         const TerminalModel &terminal, const InvoiceModel &invoice,
                                         const StaffModel &staff, QWidget *parent)
{
    // The dialog is tied to the top-level window rather than to the widget that asked, so it does
    // not go away with a small child of that window. A null parent gives a dialog without an
    // owner.
    QWidget *window = parent ? parent->window() : nullptr;
    if (hasCancelDialog(context)) {
        if (QWidget *dialog =
                (*findPage(context, pages::buyBackPurchaseCancelDialog))(store, terminal, invoice, staff, window)) {
            // The module makes it; showing it is the opener's part.
            dialog->show();
            return dialog;
        }
    }
    // Reached without a factory and also when the factory returned null, so this overload returns
    // a dialog in either case.
    return cancelStandIn(window);
}

QWidget *showBuyBackPurchaseCancelDialog(const ScreenContext &context, const InvoiceModel &invoice, QWidget *parent)
{
    const AuthenticationProvider *session = context.session;
    // All three are tested before any is dereferenced; one missing value, such as a session with a
    // store and terminal but no staff member, is enough to leave this path.
    if (session && session->store() && session->terminal() && session->staff())
        return showBuyBackPurchaseCancelDialog(context, *session->store(), *session->terminal(), invoice,
                                               *session->staff(), parent);
    if (!hasCancelDialog(context))
        return cancelStandIn(parent ? parent->window() : nullptr);
    toast(QStringLiteral("Please login to terminal to cancel BuyBack Purchase !"));
    return nullptr;
}

QWidget *assistantButton(const ScreenContext &context, QWidget *parent)
{
    return made(findPage(context, pages::assistantButton), parent);
}

} // namespace pos
