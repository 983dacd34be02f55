/*
 * Shows the saleback cart as a column of cards, or an empty page when it has no lines. The cards
 * never change the cart on screen themselves: their actions find the line by key in the current
 * cart and send a changed copy to the cart bloc, and the cart the stream then delivers makes
 * showCart rebuild the column. Lines with serial numbers are changed through the selector, not by
 * plus and minus.
 */
#include "screen/buyback_sales/buyback_sales_cart.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "screen/buyback_sales/cart_counter_button.h"
#include "screen/buyback_sales/imei_or_sn_number_selector_alert_dialog_for_buyback_sales.h"
#include "screen/buyback_sales/saleback_lines.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/clear_layout.h"
#include "widget/product_condition/product_condition_choices.h"
#include "widget/tiles/cart_item_tile.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pos {

namespace {

const QString kSerialNotice = QStringLiteral("Add / Remove each IMEI / Serial Number from below !");

} // namespace

BuyBackSalesCart::BuyBackSalesCart(StoreModel store, CartBloc &cartBloc, QWidget *parent, QueryListener *conditions)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("buyBackSalesCart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    // The empty page is added first, so it has index 0 and is what shows until a cart arrives; the
    // scrolling list is index 1. showCart relies on these numbers.
    m_pages->addWidget(new EmptyCart(m_pages));
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_lines = new QVBoxLayout(m_list);
    m_lines->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(m_list);
    m_pages->addWidget(scroll);
    if (conditions)
        m_conditionNames = new ProductConditionChoices(conditions, this);
    const ValueStreamView<CartModel> stream = m_cartBloc.salebackCart();
    m_subscription =
        stream.subscribe(this, [this, stream](const CartModel &) { showCart(stream.valuePointer().get()); });
}

QList<CartItemTile *> BuyBackSalesCart::tiles() const
{
    // The cards shown now (those of an earlier cart leave the layout at once and go a moment later).
    QList<CartItemTile *> shown;
    for (int i = 0; i < m_lines->count(); ++i) {
        // The stretch at the end of the layout has no widget; the cast gives null for it and it is
        // skipped.
        if (auto *tile = qobject_cast<CartItemTile *>(m_lines->itemAt(i)->widget()))
            shown.append(tile);
    }
    return shown;
}

// Returns null when there is no cart or no such line, which happens if a card is pressed after its
// line has left. The pointer leads into the current cart, so callers that change the cart copy the
// line first.
const CartItemModel *BuyBackSalesCart::lineOf(const QString &key) const
{
    const ValueStreamView<CartModel> stream = m_cartBloc.salebackCart();
    return stream.hasValue() ? stream.value().items.find(key) : nullptr;
}

void BuyBackSalesCart::showCart(const CartModel *cart)
{
    // The old cards are deleted later, not here, because this redraw can be set off by a button on
    // one of them that is still handling its click.
    clearLayoutLater(m_lines);
    if (!cart || cart->items.isEmpty()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    for (const auto &[key, line] : cart->items) {
        // The callbacks outlive both this loop and the cart passed in, so they carry their own
        // copy of the key and look the line up again when pressed.
        const QString id = key;
        QWidget *serials = nullptr;
        if (line.purchase && isSerialisedPledge(*line.purchase) && !line.sn.isEmpty())
            serials =
                returnSerialChips(line.sn, true, QColor(0x0d, 0x47, 0xa1), [this, id] { openSerialSelector(id); });
        auto *tile = new CartItemTile(
            line, [this, id] { plus(id); }, [this, id] { minus(id); }, serials, nullptr,
            [this, id] { askToRemove(id); }, {}, new SalebackCartCounterButton(line, m_cartBloc), true, m_store,
            m_list);
        tile->setProperty("lineKey", key);
        tile->nameConditionsFrom(m_conditionNames);
        m_lines->addWidget(tile);
    }
    // Takes the spare height, so that a few cards stay at the top instead of spreading out.
    m_lines->addStretch(1);
    m_pages->setCurrentIndex(1);
}

// Changes a line by one unit in either direction. Lines without a pledge are ignored, and
// serialised ones get a notice, since a unit there means a particular serial number that plus and
// minus cannot name.
void BuyBackSalesCart::step(const QString &key, bool add)
{
    const CartItemModel *held = lineOf(key);
    if (!held || !held->purchase)
        return;
    const PurchaseModel pledged = *held->purchase;
    if (isSerialisedPledge(pledged)) {
        toast(kSerialNotice);
        return;
    }
    // This applies to minus as well as plus: a pledge with no quantity remaining to buy back is
    // left as it is.
    if (!(pledged.buyBackQuantityRemaining > 0))
        return;
    // The quantity sent is the step, not the new total. For a line holding 3, plus sends a copy
    // with quantity 1, not 4. Serial numbers and selected indexes are cleared so the copy stands
    // for one plain unit.
    CartItemModel unit = *held;
    unit.quantity = Number(1.0);
    unit.sn.clear();
    unit.selectedIndexes.clear();
    if (add)
        m_cartBloc.addToCart(unit, CartType::saleback);
    else
        m_cartBloc.removeFromCart(unit, CartType::saleback);
}

void BuyBackSalesCart::plus(const QString &key)
{
    step(key, true);
}

void BuyBackSalesCart::minus(const QString &key)
{
    step(key, false);
}

// Asks before removing the whole line. The question names the pledged product if there is one,
// otherwise the name shown on the card.
void BuyBackSalesCart::askToRemove(const QString &key)
{
    const CartItemModel *held = lineOf(key);
    if (!held)
        return;
    try {
        // The answer comes after this method has returned, when the cart may have been replaced,
        // so the callback keeps a copy of the line instead of the pointer.
        const CartItemModel line = *held;
        const QString name = line.purchase ? line.purchase->name : CartItemTile::nameOf(line);
        askToRemoveCartLine(this, name.toUpper(), [this, line] {
            CartItemModel none = line;
            // Unlike step(), which takes off one unit, this sends quantity 0 with the last
            // argument set to true to drop the line as a whole.
            none.quantity = Number(0.0);
            m_cartBloc.removeFromCart(none, CartType::saleback, true);
        });
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void BuyBackSalesCart::openSerialSelector(const QString &key)
{
    const CartItemModel *held = lineOf(key);
    if (!held || !held->purchase)
        return;
    // The selector receives the indexes already chosen for this line, so reopening it from the
    // chips continues from the present selection. It also gets the cart bloc, and show() returns
    // without waiting for the choice.
    auto *selector = new ImeiOrSnNumberSelectorAlertDialogForBuyBackSale(*held->purchase, held->selectedIndexes,
                                                                         m_cartBloc, window());
    selector->setModal(true);
    selector->show();
}

} // namespace pos
