/*
 * Lists the purchased lines of the cart's source invoice and turns a tap on one into a return
 * line. Every cart from the stream rebuilds the title and the cards, or brings up the request for
 * an invoice when the cart has none. A tap reads the cart afresh and, going by what it finds, does
 * nothing, opens the reason dialog, opens the serial selector or adds a line directly through the
 * cart owner. The view keeps no cart of its own between deliveries.
 */
#include "widget/purchase_return/purchase_return_listing.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/clear_layout.h"
#include "widget/purchase_return/purchase_return_reason_dialog.h"
#include "widget/returns/purchase_return_lines.h"
#include "widget/returns/return_serial_selector.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pos {

PurchaseReturnListing::PurchaseReturnListing(const PurchaseReturnFlow &flow, StoreModel store, CartBloc &cartBloc,
                                             QWidget *parent, OpenReasonDialog openReason)
    : QWidget(parent)
    , m_flow(flow)
    , m_store(std::move(store))
    , m_cartBloc(cartBloc)
    , m_openReason(std::move(openReason))
{
    // Calling an empty std::function throws, so a default is put in place here and
    // tapPurchasedLine can call m_openReason without testing it.
    if (!m_openReason) {
        m_openReason = [this](QWidget *context, const PurchaseModel &purchase, const StoreModel &shownStore) {
            openPurchaseReturnReasonDialog(m_flow, context, true, purchase, shownStore, m_cartBloc);
        };
    }
    setObjectName(QStringLiteral("purchaseReturnListing"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("invoiceTitle"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 12px;"));
    column->addWidget(m_title);

    m_pages = new QStackedWidget(this);
    auto *noInvoice = new QLabel(QStringLiteral("Please go back and select an invoice"), m_pages);
    noInvoice->setObjectName(QStringLiteral("noInvoice"));
    noInvoice->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(noInvoice);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("purchasedLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_lines = new QWidget(scroll);
    m_linesLayout = new QVBoxLayout(m_lines);
    scroll->setWidget(m_lines);
    m_pages->addWidget(scroll);
    column->addWidget(m_pages, 1);

    const ValueStreamView<CartModel> stream = m_flow.stream(m_cartBloc);
    // Puts up the request for an invoice until a cart arrives. Done after subscribing, it could
    // wipe out a cart already delivered.
    showCart(nullptr);
    m_subscription = stream.subscribe(this, [this](const CartModel &cart) { showCart(&cart); });
}

QList<ReturnProductListingItemTile *> PurchaseReturnListing::lineTiles() const
{
    QList<ReturnProductListingItemTile *> tiles;
    for (int i = 0; i < m_linesLayout->count(); ++i) {
        // The trailing stretch has no widget, and the cast of its null pointer gives null, so only
        // cards are collected.
        if (auto *tile = dynamic_cast<ReturnProductListingItemTile *>(m_linesLayout->itemAt(i)->widget()))
            tiles.append(tile);
    }
    return tiles;
}

bool PurchaseReturnListing::asksForInvoice() const
{
    return m_pages->currentIndex() == 0;
}

void PurchaseReturnListing::showCart(const CartModel *cart)
{
    // False both before a cart arrives and for a cart without an invoice; the two cases look the
    // same on screen.
    const bool hasInvoice = cart && cart->invoice;
    m_title->setText(hasInvoice ? QStringLiteral("Invoice No ") + QString::number(cart->invoice->invoice.number)
                                : QString());
    clearLayoutLater(m_linesLayout);
    if (!hasInvoice) {
        m_pages->setCurrentIndex(0);
        return;
    }
    // Lines with nothing left to return stay listed: their card says so.
    for (const PurchaseModel &purchased : cart->invoice->purchases) {
        // The card's callback outlives this loop and possibly this cart, so it captures a copy of
        // the purchased line.
        const PurchaseModel line = purchased;
        // Without a cart type the tile shows the quantities bought and returned (the saleback's shows none).
        auto *tile = new ReturnProductListingItemTile(
            line, std::nullopt, std::nullopt, [this, line] { tapPurchasedLine(line); }, m_lines);
        tile->setProperty("purchaseId", line.id.value_or(QString()));
        m_linesLayout->addWidget(tile);
    }
    m_linesLayout->addStretch(1);
    m_pages->setCurrentIndex(1);
}

void PurchaseReturnListing::tapPurchasedLine(const PurchaseModel &purchase)
{
    const ValueStreamView<CartModel> stream = m_flow.stream(m_cartBloc);
    if (!stream.hasValue())
        return;
    // A tap comes straight from the event loop: whatever goes wrong becomes a toast.
    try {
        const CartModel cart = stream.value();
        if (!CartBloc::canReturnThisPurchase(cart, purchase))
            return;
        // The reason comes before the serial check: a serial-numbered line that still needs a
        // reason gets the reason dialog, and this call does not open the selector.
        if (CartBloc::collectPurchaseReturnNote(cart, purchase)) {
            m_openReason(this, purchase, m_store);
            return;
        }
        // Points into the local cart object, so it stays usable for the rest of the function
        // whatever the cart owner does.
        const CartItemModel *existing = cart.items.find(purchase.id.value_or(QString()));
        // The reason on a line already in the cart is carried over, so a further unit of the same
        // purchase keeps it.
        const QString note = existing ? existing->returnNote.value_or(QString()) : QString();
        if (!purchase.serialNumberSold.isEmpty()) {
            ReturnSerialSelectorDialog *selector = purchaseReturnSerialSelector(
                m_flow.cartType, purchase, existing ? existing->selectedIndexes : QList<int>(), note, m_cartBloc,
                window());
            selector->setModal(true);
            selector->show();
            return;
        }
        m_cartBloc.addToCart(purchaseReturnLineFor(purchase, note, Clock::nowMs()), m_flow.cartType);
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

} // namespace pos
