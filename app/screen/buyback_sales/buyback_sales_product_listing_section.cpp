/*
 * Draws the saleback cart's invoice as a title and a column of line tiles, and turns a tap on a
 * tile into a change of that cart. The cart stream drives the drawing: each cart it delivers leads
 * to showCart, which rebuilds the column from the invoice. A tap goes the other way, through
 * _buildCard, which reads the cart afresh from the stream instead of relying on what was drawn.
 */
#include "screen/buyback_sales/buyback_sales_product_listing_section.h"

#include "bloc/cart_bloc.h"
#include "screen/buyback_sales/imei_or_sn_number_selector_alert_dialog_for_buyback_sales.h"
#include "screen/buyback_sales/saleback_lines.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/clear_layout.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pos {

BuyBackSalesProductListingSection::BuyBackSalesProductListingSection(CartBloc &cartBloc, QWidget *parent)
    : QWidget(parent)
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("buyBackSalesProductListingSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("invoiceTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 8px 12px;"));
    m_title->setMinimumHeight(40);
    column->addWidget(m_title);

    m_pages = new QStackedWidget(this);
    auto *noInvoice = new QLabel(QStringLiteral("Please go back and select an invoice"), m_pages);
    noInvoice->setObjectName(QStringLiteral("noInvoice"));
    noInvoice->setAlignment(Qt::AlignCenter);
    // The order of adding fixes the page numbers showCart uses: 0 for this notice, 1 for the
    // scrolled lines.
    m_pages->addWidget(noInvoice);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("pledgedLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_lines = new QWidget(scroll);
    m_linesLayout = new QVBoxLayout(m_lines);
    scroll->setWidget(m_lines);
    m_pages->addWidget(scroll);
    column->addWidget(m_pages, 1);

    const ValueStreamView<CartModel> stream = m_cartBloc.salebackCart();
    // The notice page is set up first, so the section has a defined look even while the stream
    // holds no cart.
    showCart(nullptr);
    m_subscription =
        stream.subscribe(this, [this, stream](const CartModel &) { showCart(stream.valuePointer().get()); });
}

QList<ReturnProductListingItemTile *> BuyBackSalesProductListingSection::pledgedLineTiles() const
{
    QList<ReturnProductListingItemTile *> shown;
    for (int i = 0; i < m_linesLayout->count(); ++i) {
        // The layout also holds the stretch added by showCart; its item has no widget, so the cast
        // gives null and it is skipped.
        if (auto *tile = dynamic_cast<ReturnProductListingItemTile *>(m_linesLayout->itemAt(i)->widget()))
            shown.append(tile);
    }
    return shown;
}

void BuyBackSalesProductListingSection::showCart(const CartModel *cart)
{
    clearLayoutLater(m_linesLayout);
    if (!cart || !cart->invoice) {
        m_title->clear();
        m_pages->setCurrentIndex(0);
        return;
    }
    m_title->setText(QStringLiteral("Invoice No ") + QString::number(cart->invoice->invoice.number));
    for (const PurchaseModel &pledged : cart->invoice->purchases) {
        // The tap handler keeps its own copy, because the cart this loop reads from may be gone by
        // the time of the tap.
        const PurchaseModel line = pledged;
        auto *tile = new ReturnProductListingItemTile(
            line, std::nullopt, CartType::saleback, [this, line] { _buildCard(line); }, m_lines);
        tile->setProperty("pledgedLineId", line.id.value_or(QString()));
        m_linesLayout->addWidget(tile);
    }
    m_linesLayout->addStretch(1);
    m_pages->setCurrentIndex(1);
}

void BuyBackSalesProductListingSection::_buildCard(const PurchaseModel &pledged)
{
    const ValueStreamView<CartModel> stream = m_cartBloc.salebackCart();
    if (!stream.hasValue())
        return;
    const CartModel cart = stream.value();
    if (pledged.buyBackQuantityRemaining < 1) {
        toast(QStringLiteral("No quantity left to return !"));
        return;
    }
    if (!CartBloc::canReturnThisBuyback(cart, pledged))
        return;
    if (isSerialisedPledge(pledged)) {
        // A line already in the cart passes on its ticked positions, so the selector opens with
        // the earlier choice; a line not yet there starts with none.
        const CartItemModel *held = cart.items.find(pledged.id.value_or(QString()));
        auto *selector = new ImeiOrSnNumberSelectorAlertDialogForBuyBackSale(
            pledged, held ? held->selectedIndexes : QList<int>(), m_cartBloc, window());
        // show() returns at once and the dialog lives on after this function, so it has to delete
        // itself when closed.
        selector->setAttribute(Qt::WA_DeleteOnClose);
        selector->setModal(true);
        selector->show();
        return;
    }
    // One unit with both serial lists empty, since lines with serial numbers have already left
    // through the selector above.
    m_cartBloc.addToCart(salebackLine(pledged, 1, QString(), {}, {}, Clock::nowMs()), CartType::saleback);
}

} // namespace pos
