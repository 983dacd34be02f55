/*
 * Shows the return cart as one of three stacked pages and rebuilds the whole list of tiles for
 * each cart the stream delivers. The latest cart is kept in m_cart, and the line actions look
 * their line up there by key when they run. They never edit that cart: a change goes to the cart
 * owner, and the view redraws only when the stream brings a cart. Serial-numbered lines go through
 * the serial selector instead of the plus and minus steps.
 */
#include "widget/purchase_return/purchase_return_cart_view.h"

#include "bloc/cart_bloc.h"
#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/returns/return_cart_counter_widget.h"
#include "widget/returns/return_serial_selector.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/flow_layout.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

const QString kPurchaseReturnCartViewSerialNotice =
    QStringLiteral("Add / Remove each IMEI / Serial Number from below !");

// Judged by the purchased line's serials, not by those listed in line.sn, so a line with every
// serial unticked still counts as serial-numbered.
bool isSerialLine(const CartItemModel &line)
{
    return line.purchase && !line.purchase->serialNumberSold.isEmpty();
}

} // namespace

PurchaseReturnCartView::PurchaseReturnCartView(const PurchaseReturnFlow &flow, StoreModel store, CartBloc &cartBloc,
                                               QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_store(std::move(store))
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("purchaseReturnCart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of adding fixes the page numbers that showCart and shownPage use: 0 waiting, 1
    // empty, 2 lines.
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    // Before the cart arrives: the supplier's return shows the empty cart, the customer's its text.
    QWidget *waiting = nullptr;
    if (m_flow.waitingText.isEmpty()) {
        waiting = new EmptyCart(m_pages);
    } else {
        auto *text = new QLabel(m_flow.waitingText, m_pages);
        text->setAlignment(Qt::AlignCenter);
        waiting = text;
    }
    waiting->setObjectName(QStringLiteral("cartWaiting"));
    m_pages->addWidget(waiting);
    auto *empty = new EmptyCart(m_pages);
    empty->setObjectName(QStringLiteral("cartEmpty"));
    m_pages->addWidget(empty);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_lines = new QVBoxLayout(m_list);
    m_lines->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(m_list);
    m_pages->addWidget(scroll);
    const ValueStreamView<CartModel> stream = m_flow.stream(m_cartBloc);
    m_subscription = stream.subscribe(this, [this, stream](const CartModel &) {
        // The shared pointer keeps this cart readable after the callback returns, which the line
        // actions rely on. Until the first delivery m_cart is null and they do nothing.
        m_cart = stream.valuePointer();
        showCart(*m_cart);
    });
}

// The layout also holds the closing stretch, whose widget() is null, so three lines make four
// items but three tiles.
QList<CartItemTile *> PurchaseReturnCartView::tiles() const
{
    QList<CartItemTile *> tiles;
    for (int i = 0; i < m_lines->count(); ++i) {
        if (auto *tile = qobject_cast<CartItemTile *>(m_lines->itemAt(i)->widget()))
            tiles.append(tile);
    }
    return tiles;
}

QString PurchaseReturnCartView::shownPage() const
{
    switch (m_pages->currentIndex()) {
    case 0:
        return QStringLiteral("waiting");
    case 1:
        return QStringLiteral("empty");
    default:
        return QStringLiteral("lines");
    }
}

CartItemModel PurchaseReturnCartView::lineCopy(const CartItemModel &line, double quantity)
{
    CartItemModel copy = line;
    copy.quantity = Number(wholeOf(quantity));
    return copy;
}

// The pointer leads into the cart held by m_cart and is good only until another cart replaces it.
// Null means no cart yet or a line that is no longer in it.
const CartItemModel *PurchaseReturnCartView::lineOf(const QString &lineId) const
{
    return m_cart ? m_cart->items.find(lineId) : nullptr;
}

QWidget *PurchaseReturnCartView::quantityControl(const CartItemModel &line)
{
    if (m_flow.cartType == CartType::customer_purchase_return)
        return new CustomerPurchaseReturnCartCounterWidget(line, m_cartBloc);
    return new PurchaseReturnCartCounterWidget(line.quantity.toDouble(), line.purchase.value_or(PurchaseModel()), line,
                                               m_cartBloc);
}

void PurchaseReturnCartView::showCart(const CartModel &cart)
{
    clearLayoutLater(m_lines);
    if (cart.items.isEmpty()) {
        m_pages->setCurrentIndex(1);
        return;
    }
    for (const auto &[key, line] : cart.items) {
        // The tile's callbacks run after this loop, when another cart may be current, so each
        // holds its own copy of the key and looks the line up afresh.
        const QString id = key;
        auto *tile = new CartItemTile(
            line, [this, id] { plus(id); }, [this, id] { minus(id); }, serialView(line), nullptr,
            [this, id] { askToRemove(id); }, {}, quantityControl(line), true, m_store, m_list);
        tile->setProperty("lineKey", key);
        m_lines->addWidget(tile);
    }
    m_lines->addStretch(1);
    m_pages->setCurrentIndex(2);
}

QWidget *PurchaseReturnCartView::serialView(const CartItemModel &line)
{
    if (!isSerialLine(line))
        return nullptr;
    // lineOf searches by the cart's key, so the chips find their line only while line.id equals
    // the key it is stored under.
    const QString id = line.id;
    return returnSerialChips(line.sn, true, getPrimaryColor(), [this, id] { openSerialSelector(id); });
}

void PurchaseReturnCartView::openSerialSelector(const QString &lineId)
{
    const CartItemModel *found = lineOf(lineId);
    if (!found || !found->purchase)
        return;
    try {
        ReturnSerialSelectorDialog *selector =
            purchaseReturnSerialSelector(m_flow.cartType, *found->purchase, found->selectedIndexes,
                                         found->returnNote.value_or(QString()), m_cartBloc, window());
        selector->setModal(true);
        selector->show();
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

// The line actions run straight from the event loop: whatever goes wrong becomes a toast.
void PurchaseReturnCartView::plus(const QString &lineId)
{
    const CartItemModel *found = lineOf(lineId);
    if (!found)
        return;
    // Copied because a change through the cart owner may replace m_cart and leave the found
    // pointer dangling.
    const CartItemModel line = *found;
    if (isSerialLine(line)) {
        toast(kPurchaseReturnCartViewSerialNotice);
        return;
    }
    try {
        // The copy's quantity of 1 is the step to add, not the new quantity: a line at 3 is still
        // sent with 1. When the purchase allows no further return, the tap passes silently.
        if (line.purchase && m_cart && CartBloc::canReturnThisPurchase(*m_cart, *line.purchase))
            m_cartBloc.addToCart(lineCopy(line, 1), m_flow.cartType);
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void PurchaseReturnCartView::minus(const QString &lineId)
{
    const CartItemModel *found = lineOf(lineId);
    if (!found)
        return;
    const CartItemModel line = *found;
    if (isSerialLine(line)) {
        toast(kPurchaseReturnCartViewSerialNotice);
        return;
    }
    try {
        m_cartBloc.removeFromCart(lineCopy(line, 1), m_flow.cartType);
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void PurchaseReturnCartView::askToRemove(const QString &lineId)
{
    const CartItemModel *found = lineOf(lineId);
    // The guarded dialog pointer is null again once the dialog is destroyed, so a second question
    // is refused only while the first one exists.
    if (!found || m_removeDialog)
        return;
    // Captured by value below, so the answer concerns the line that was asked about even if the
    // cart has changed meanwhile.
    const CartItemModel line = *found;
    try {
        QPointer<PurchaseReturnCartView> self(this);
        m_removeDialog = askToRemoveCartLine(this, line.purchase ? line.purchase->name : QString(), [self, line] {
            // The callback needs its own try, since the outer one no longer covers it once
            // askToRemoveCartLine has returned.
            try {
                if (self)
                    self->m_cartBloc.removeFromCart(lineCopy(line, 0), self->m_flow.cartType, true);
            } catch (const std::exception &error) {
                toast(errorMessage(error));
            }
        });
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

} // namespace pos
