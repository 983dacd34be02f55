/*
 * Puts the product listing and the billing column side by side in equal widths, both working on
 * the cart owner from the same context. They are not connected to each other here: what the
 * listing adds reaches the billing column through the published cart. The screen's only own state
 * is the visible flag, which the listing reads through a callback.
 */
#include "screen/sales/sales_home_screen.h"

#include "route/app_router.h"
#include "screen/sales/sales_billing_section.h"
#include "screen/sales/sales_product_listing_section.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPointer>
#include <QShowEvent>

namespace pos {

SalesHomeScreen::SalesHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, InvoiceType invoiceType,
                                 CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
{
    setObjectName(QStringLiteral("salesHomeScreen"));
    m_searchText = new SearchTextController(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    SalesProductListingSection::Options options;
    // Copied, because the store and the staff are moved into the billing section further down; the
    // listing has to be set up first.
    options.store = store;
    options.cartType = cartType;
    options.invoiceType = invoiceType;
    options.staffRole = staff.role;
    options.scanner = true;
    options.conditions = context.queryListener;
    options.context = &context;
    // Without a router the back action stays empty. The guarded pointer is tested again on use, as
    // the router may be gone by then.
    if (QPointer<AppRouter> router = context.router)
        options.back = [router] {
            if (router)
                router->pop();
        };
    // The callback reads m_visible at each call, so the listing sees the current value and not the
    // one from creation.
    m_listing = new SalesProductListingSection(
        std::move(options), *context.cartBloc, m_searchText, [this] { return m_visible; }, this);
    row->addWidget(m_listing, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    row->addWidget(divider);
    m_billing = new SalesBillingSection(std::move(store), std::move(staff), std::move(terminal), invoiceType, cartType,
                                        context, this);
    row->addWidget(m_billing, 1);
}

// The visible flag follows what the window shows of the screen: a page pushed over it on its navigator hides it.
void SalesHomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_visible = true;
}

// Qt can also send hide and show events when the window is minimized and restored, so the flag
// follows that too.
void SalesHomeScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_visible = false;
}

} // namespace pos
