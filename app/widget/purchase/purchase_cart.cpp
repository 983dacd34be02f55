/*
 * Shows a cart as a column of line cards and turns presses on those cards into calls on the cart
 * bloc. Data runs one way: a press sends a changed copy of the line to the bloc, and the cards
 * change when the stream delivers a cart to showCart, which reuses, redraws, replaces or drops
 * them by line key. The map of shown tiles is the shared state: showCart keeps it in step with the
 * layout, and card buttons look up their current line in it by key. Lines whose product has serial
 * numbers can't be stepped; their quantity follows the list of numbers instead.
 */
#include "widget/purchase/purchase_cart.h"
#include "widget/product_condition/product_condition_choices.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/edit_product_batch/edit_product_batch.h"
#include "widget/tiles/cart_item_counter_text_field_widget.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

const QString kSerialNotice = QStringLiteral("Add / Remove each IMEI / Serial Number from below !");
const QColor kDarkBlue(0x0d, 0x47, 0xa1);
const QColor kPurchaseCartRed(0xf4, 0x43, 0x36);

// These values are positions in the stacked widget, so the constructor must add the progress bar,
// the empty notice and the line list in this order.
enum Page { waiting = 0, empty = 1, lines = 2 };

// A line without a product counts as not serialised, so callers needn't test the product first.
bool isSerialised(const CartItemModel &line)
{
    return line.product && line.product->enableSerialNumber;
}

} // namespace

// Keeps the address of `context` and a reference to its cart bloc, so the bloc must be set on
// entry and both must outlive the view.
PurchaseCartView::PurchaseCartView(const PurchaseFlow &flow, StoreModel store, StaffModel staff, TerminalModel terminal,
                                   std::function<void(bool)> changeVisibility, const ScreenContext &context,
                                   QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_changeVisibility(std::move(changeVisibility))
    , m_context(&context)
    , m_cartBloc(*m_context->cartBloc)
{
    setObjectName(QStringLiteral("purchaseCart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("cartWaiting"));
    // An empty range makes Qt show a busy indicator; this page stays in front until the first cart
    // arrives.
    progress->setRange(0, 0);
    m_pages->addWidget(progress);
    if (m_flow.sharedEmptyCart) {
        m_pages->addWidget(new EmptyCart);
    } else {
        auto *text = new QLabel(QStringLiteral("Your cart is empty"));
        text->setObjectName(QStringLiteral("emptyCartText"));
        text->setAlignment(Qt::AlignCenter);
        m_pages->addWidget(text);
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_lines = new QVBoxLayout(m_list);
    m_lines->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(m_list);
    m_pages->addWidget(scroll);
    if (m_context->queryListener)
        m_conditionNames = new ProductConditionChoices(m_context->queryListener, this);
    // Subscribed last, because showCart uses the pages, the line layout and the condition names
    // set up above.
    m_subscription =
        m_cartBloc.cartStream(m_flow.cartType).subscribe(this, [this](const CartModel &cart) { showCart(cart); });
}

// The quantity is what the bloc call needs, not what the card shows: 1 for a single step, 0 for
// taking out the whole line. The copy's type becomes sale whatever type the source line had.
CartItemModel PurchaseCartView::lineCopy(const CartItemModel &line, double quantity)
{
    CartItemModel copy = line;
    copy.quantity = Number(quantity);
    copy.lineType = CartItemType::sale;
    return copy;
}

// Removes one number and sets the quantity to how many remain: with A, B and C, taking out B
// leaves A and C and quantity 2. A number not in the list removes nothing, but the quantity is
// still set to the list's size.
CartItemModel PurchaseCartView::withoutSerial(const CartItemModel &line, const QString &serial)
{
    CartItemModel copy = line;
    const qsizetype at = copy.sn.indexOf(serial);
    if (at >= 0) {
        // The indexes pair with the numbers by position only when both lists are equally long;
        // otherwise `at` could point to an unrelated entry or past the end. The sizes must be
        // compared before the number itself is removed.
        if (copy.selectedIndexes.size() == copy.sn.size())
            copy.selectedIndexes.removeAt(at);
        copy.sn.removeAt(at);
    }
    return lineCopy(copy, double(copy.sn.size()));
}

void PurchaseCartView::showCart(const CartModel &cart)
{
    // The tile map is emptied together with the layout, so the next filled cart builds its cards
    // from scratch.
    if (cart.items.isEmpty()) {
        clearLayoutLater(m_lines);
        m_tiles.clear();
        m_pages->setCurrentIndex(Page::empty);
        return;
    }
    // Only the lines that changed get a new tile: a large cart redraws one line per change, not all of them.
    QList<QWidget *> order;
    order.reserve(int(cart.items.size()));
    QSet<QString> seen;
    seen.reserve(int(cart.items.size()));
    for (const auto &[key, line] : cart.items) {
        seen.insert(key);
        auto found = m_tiles.find(key);
        if (found != m_tiles.end() && found->tile && found->line == line) {
            order.append(found->tile);
            continue;
        }
        // A line whose card shows the same things but its figures (a quantity, a cost) keeps its card.
        // A flow's own quantity control is made for its line: such a card is always made anew.
        if (found != m_tiles.end() && found->tile && !m_flow.quantityControl && redrawsInPlace(found->line, line)) {
            // The stored line is what the card's buttons act on, so it must change along with the
            // picture; otherwise a press would send the earlier figures.
            found->line = line;
            found->tile->redraw(line);
            if (found->quantity)
                found->quantity->showLine(line.quantity.toDouble(), *line.product, line.productBatch, line);
            order.append(found->tile);
            continue;
        }
        CartItemCounterTextFieldWidget *quantity = nullptr;
        CartItemTile *tile = makeTile(key, line, quantity);
        order.append(tile);
        if (found == m_tiles.end()) {
            m_tiles.insert(key, ShownTile{line, tile, quantity});
            continue;
        }
        // A changed line's new tile takes the old one's place.
        if (found->tile) {
            // replaceWidget hands back the old layout item, which the caller owns; deleting it
            // leaves the old tile itself alive for the lines below.
            delete m_lines->replaceWidget(found->tile, tile);
            found->tile->hide();
            // Deletion waits for the event loop, since the cart may be changing in answer to a
            // press inside this very tile. Hiding it first keeps the old card from showing
            // meanwhile.
            found->tile->deleteLater();
        }
        found->line = line;
        found->tile = tile;
        found->quantity = quantity;
    }
    // The tiles of lines gone.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        if (it->tile) {
            m_lines->removeWidget(it->tile);
            it->tile->hide();
            it->tile->deleteLater();
        }
        // erase returns the next entry, so the loop advances either here or in the branch above,
        // not in its header.
        it = m_tiles.erase(it);
    }
    // The layout in the cart's order, with the stretch last; untouched when nothing moved.
    bool inOrder = m_lines->count() == order.size() + 1;
    // The count includes the stretch, so three cards need four items. A matching count alone would
    // miss lines that swapped places, hence the check of each position.
    for (int i = 0; inOrder && i < order.size(); ++i)
        inOrder = m_lines->itemAt(i)->widget() == order.at(i);
    if (!inOrder) {
        // Deleting a layout item doesn't delete its widget, so the tiles survive and are added
        // again in the cart's order.
        while (QLayoutItem *item = m_lines->takeAt(0))
            delete item;
        for (QWidget *tile : std::as_const(order))
            m_lines->addWidget(tile);
        m_lines->addStretch(1);
    }
    m_pages->setCurrentIndex(Page::lines);
}

// Requiring the product to be present on both sides also protects showCart, which dereferences the
// new line's product when it refreshes a quantity field.
bool PurchaseCartView::redrawsInPlace(const CartItemModel &from, const CartItemModel &to)
{
    // The quantity field and the serial chips are made for the line's product and its kind.
    return bool(from.product) == bool(to.product) && isSerialised(from) == isSerialised(to) &&
           CartItemTile::canRedrawInPlace(from, to);
}

// Returns a copy, so an action can go on using its line even if the cart it changes makes showCart
// rewrite or erase the entry.
std::optional<CartItemModel> PurchaseCartView::shownLine(const QString &key) const
{
    const auto found = m_tiles.constFind(key);
    if (found == m_tiles.constEnd())
        return std::nullopt;
    return found->line;
}

// Hands back the quantity field through `quantity` so that showCart can refresh it later. It stays
// null when the flow supplies its own control or the line has no product.
CartItemTile *PurchaseCartView::makeTile(const QString &key, const CartItemModel &line,
                                         CartItemCounterTextFieldWidget *&quantity)
{
    quantity = nullptr;
    QWidget *control = nullptr;
    if (m_flow.quantityControl)
        control = m_flow.quantityControl(line, m_cartBloc);
    else if (line.product)
        control = quantity =
            new CartItemCounterTextFieldWidget(line.quantity.toDouble(), *line.product, line.productBatch,
                                               m_flow.cartType, std::nullopt, line, m_cartBloc);
    // The actions act on the line the card shows when pressed: a card is redrawn in place as its line changes.
    const auto act = [this, key](void (PurchaseCartView::*action)(const CartItemModel &)) {
        // The key is held by value and looked up at the press, so a press on a card whose line has
        // left the cart does nothing.
        return [this, key, action] {
            if (const std::optional<CartItemModel> current = shownLine(key))
                (this->*action)(*current);
        };
    };
    auto *tile = new CartItemTile(
        line, act(&PurchaseCartView::increment), act(&PurchaseCartView::decrement), _getSnList(key, line), nullptr,
        act(&PurchaseCartView::askToRemove),
        [this, key] {
            if (const std::optional<CartItemModel> current = shownLine(key))
                edit(*current);
        },
        control, true, m_store, m_list);
    tile->setProperty("lineKey", key);
    tile->nameConditionsFrom(m_conditionNames);
    return tile;
}

// Returns null for lines that aren't serialised. Otherwise it makes one chip per number, where the
// number opens the editor and the cross removes that number, followed by a plus button that opens
// the editor too.
QWidget *PurchaseCartView::_getSnList(const QString &key, const CartItemModel &line)
{
    if (!isSerialised(line))
        return nullptr;
    const auto editShown = [this, key] {
        if (const std::optional<CartItemModel> current = shownLine(key))
            edit(*current);
    };
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("serialChips"));
    auto *flow = new FlowLayout(view, 4, 4);
    for (const QString &serial : line.sn) {
        auto *chip = new QWidget(view);
        chip->setObjectName(QStringLiteral("serialChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(
            QStringLiteral("#serialChip { background: %1; border-radius: 10px; }").arg(kDarkBlue.name()));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 2, 4, 2);
        row->setSpacing(2);
        auto *number = new QPushButton(serial, chip);
        number->setObjectName(QStringLiteral("serialNumber"));
        number->setFlat(true);
        number->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; }"));
        connect(number, &QPushButton::clicked, this, editShown);
        row->addWidget(number);
        auto *cross = new QToolButton(chip);
        cross->setObjectName(QStringLiteral("deleteSerial"));
        cross->setIcon(cartActionIcon(CartActionIcon::close, Qt::white));
        cross->setAutoRaise(true);
        // Holds the number's text, not its position, because positions shift as other numbers are
        // removed.
        connect(cross, &QToolButton::clicked, this, [this, key, serial] {
            if (const std::optional<CartItemModel> current = shownLine(key))
                deleteSerial(*current, serial);
        });
        row->addWidget(cross);
        flow->addWidget(chip);
    }
    auto *more = new QToolButton(view);
    more->setObjectName(QStringLiteral("addSerial"));
    more->setIcon(cartActionIcon(CartActionIcon::add, getPrimaryColor()));
    more->setAutoRaise(true);
    connect(more, &QToolButton::clicked, this, editShown);
    flow->addWidget(more);
    return view;
}

// Sends a copy with quantity 1, the step and not the new total: a line of 5 is still sent as 1.
// Serialised lines are refused, as a bare step would leave the quantity and the numbers
// disagreeing.
void PurchaseCartView::increment(const CartItemModel &line)
{
    if (isSerialised(line)) {
        toast(kSerialNotice);
        return;
    }
    m_cartBloc.addToCart(lineCopy(line, 1), m_flow.cartType);
}

void PurchaseCartView::decrement(const CartItemModel &line)
{
    if (isSerialised(line)) {
        toast(kSerialNotice);
        return;
    }
    m_cartBloc.removeFromCart(lineCopy(line, 1), m_flow.cartType);
}

// Removing the last number sends the line with quantity 0, the same call that askToRemove makes
// for a whole line.
void PurchaseCartView::deleteSerial(const CartItemModel &line, const QString &serial)
{
    const CartItemModel reduced = withoutSerial(line, serial);
    // The line is replaced by its remaining numbers, so that the quantity and the numbers posted always agree.
    m_cartBloc.removeFromCart(reduced.sn.isEmpty() ? lineCopy(line, 0) : reduced, m_flow.cartType, true);
}

void PurchaseCartView::askToRemove(const CartItemModel &line)
{
    try {
        CartBloc *cartBloc = &m_cartBloc;
        const CartType cartType = m_flow.cartType;
        // The callback runs after this method has returned, so it holds its own copy of the line
        // and the bloc's address, and uses nothing of the view.
        m_removeDialog = askToRemoveCartLine(this, CartItemTile::nameOf(line), [cartBloc, cartType, line] {
            cartBloc->removeFromCart(lineCopy(line, 0), cartType, true);
        });
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

// Takes the line by value because callers pass a local that is gone once the coroutine suspends;
// the copy lives in the coroutine's frame.
QCoro::Task<void> PurchaseCartView::edit(CartItemModel line)
{
    // The visibility switch belongs to the screen, which may go while the editor is open.
    const std::function<void(bool)> changeVisibility = m_changeVisibility;
    QPointer<PurchaseCartView> self(this);
    if (changeVisibility)
        changeVisibility(false);
    // Handed to the editor as a callback and also called here if opening it throws, so a failure
    // doesn't leave the screen switched off. It does nothing once the view is gone.
    const std::function<void()> restore = [self, changeVisibility] {
        if (self && changeVisibility)
            changeVisibility(true);
    };
    try {
        co_await EditProductBatch::show(this, std::move(line), m_flow.cartType, m_store, m_context, restore);
    } catch (const std::exception &error) {
        restore();
        toast(QString::fromStdString(error.what()));
    }
}

} // namespace pos
