/*
 * Holds the title bar and the closing sequence for pages that list unpaid invoices. The bar's
 * button is returned without an action; the caller connects it, for instance to
 * settleOnBulkPageThenClose.
 */
#include "widget/payment/unpaid_invoices_parts.h"

#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "widget/controls/page_top_bar.h"
#include "widget/payment/payment_icons.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

QPushButton *addUnpaidInvoicesBar(QWidget *page, QVBoxLayout *column)
{
    auto *bar = new PageTopBar(QStringLiteral("Unpaid Invoices"), page, PageTopBar::Leading::back, page);
    // Under its own name the bar takes the page's background (the terminal's, where the page follows it).
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *settle = new QPushButton(QStringLiteral("Settle Due"), bar);
    settle->setObjectName(QStringLiteral("settleDue"));
    settle->setIcon(paymentIcon(PaymentIcon::card, Qt::white));
    settle->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px;"
                                         " padding: 8px 16px; font-weight: bold; }")
                              .arg(getPrimaryColor().name()));
    bar->addTrailing(settle);
    column->addWidget(bar);
    return settle;
}

QCoro::Task<void> settleOnBulkPageThenClose(QWidget *page, QWidget *bulkPage, AppRouter *router)
{
    // Page and router can both be destroyed while the bulk page is open, so after the wait only
    // these guarded pointers may be used.
    QPointer<QWidget> self(page);
    QPointer<AppRouter> shell(router);
    co_await Navigator::openScreen(page, bulkPage);
    if (!self)
        co_return;
    // The router is popped only if closeScreen reports that it closed nothing; doing both would go
    // back two steps.
    if (!Navigator::closeScreen(self) && shell)
        shell->pop();
}

} // namespace pos
