#include "widget/purchase/purchase_screen.h"

#include "widget/controls/search_text_controller.h"

#include <QFrame>
#include <QHBoxLayout>

namespace pos {

PurchaseScreenView::PurchaseScreenView(const PurchaseFlow &flow, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
{
    // What follows the screen's visibility, under the flow's own name.
    setObjectName(m_flow.visibilityKey);
    m_searchText = new SearchTextController(this);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
}

void PurchaseScreenView::setParts(QWidget *listing, QWidget *billing)
{
    m_listing = listing;
    m_billing = billing;
    m_row->addWidget(listing, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    m_row->addWidget(divider);
    m_row->addWidget(billing, 1);
}

bool PurchaseScreenView::isScreenVisible() const
{
    // A page pushed over the screen on its navigator (the batch form, the payment screen) leaves none of it visible.
    return m_visible && !visibleRegion().isEmpty();
}

void PurchaseScreenView::changeVisibility(bool value)
{
    m_visible = value;
    update();
}

} // namespace pos
