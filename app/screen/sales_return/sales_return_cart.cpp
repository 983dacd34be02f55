/*
 * Draws the live return cart and turns the buttons on its tiles into cart changes. Each cart the
 * flow's stream publishes is kept by shared pointer, and the tiles are rebuilt from it. A button
 * holds only its line's key: the handler finds the line in the kept cart, copies it and passes the
 * copy to the cart owner, so the shown list changes only when a new cart is published. Goods taken
 * back and goods handed out in exchange share the list, but differ in quantity control, limits and
 * serial number handling.
 */
#include "screen/sales_return/sales_return_cart.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_controllers/cart_line_rules.h"
#include "platform/platform_helpers.h"
#include "screen/sales_return/sales_return_lines.h"
#include "screen/sales_return/sales_return_settlement.h"
#include "util/helper.h"
#include "util/input_formatters.h"
#include "util/regx.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/billing/billing_parts.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/product_condition/product_condition_choices.h"
#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/flow_layout.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

const QString kSerialNotice = QStringLiteral("Add / Remove each IMEI / Serial Number from below !");

bool hasSoldSerials(const CartItemModel &line)
{
    return line.sales && !line.sales->serialNumberSold.isEmpty();
}

} // namespace

// ---- CartCounterWidget ----

CartCounterWidget::CartCounterWidget(double quantity, SaleModel sold, CartItemModel line, CartType cartType,
                                     CartBloc &cartBloc, QWidget *parent)
    : ReturnCartCounterWidget(quantity, quantityRule(sold, line, cartType), cartBloc, parent)
{
}

QRegularExpression CartCounterWidget::inputPattern(const SaleModel &sold)
{
    return sold.enablePartialQuantity ? regx::filterPositiveWholeAndDecimalNumbers()
                                      : regx::filterPositiveWholeNumber();
}

ReturnQuantityRule CartCounterWidget::quantityRule(const SaleModel &sold, const CartItemModel &line, CartType cartType)
{
    ReturnQuantityRule rule;
    rule.cartType = cartType;
    // With 5 sold and 2 already returned, the maximum is 3.
    rule.maximum = sold.quantitySold - sold.quantityReturned;
    rule.serialNumbered = !sold.serialNumberSold.isEmpty();
    rule.pattern = inputPattern(sold);
    // Both parameters are references and the rule outlives this call, so the lambda holds its own
    // copies of the sold line and the cart line.
    rule.lineAt = [sold, line](double quantity) {
        CartItemModel item;
        item.id = line.id;
        item.productUnitType = line.productUnitType;
        item.createdOn = line.createdOn;
        item.productBatch = line.productBatch;
        item.notes = line.notes;
        item.sn = line.sn;
        item.selectedIndexes = line.selectedIndexes;
        item.sales = sold;
        item.lineType = CartItemType::sale;
        item.quantity = Number(quantity);
        return item;
    };
    return rule;
}

// ---- SalesReturnCart ----

SalesReturnCart::SalesReturnCart(CartType cartType, StoreModel store, CartBloc &cartBloc, QWidget *parent,
                                 QueryListener *conditions)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_store(std::move(store))
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("salesReturnCart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of adding fixes the page numbers showCart uses: 0 until a cart arrives, 1 for an
    // empty cart, 2 for the lines.
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    auto *waiting = new QLabel(QStringLiteral("Cart is Empty !"), m_pages);
    waiting->setObjectName(QStringLiteral("cartWaiting"));
    waiting->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(waiting);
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
    const ValueStreamView<CartModel> stream = salesReturnCartStream(m_cartBloc, m_cartType);
    // Subscribing comes last because showCart needs the pages, m_lines and m_conditionNames. The
    // callback takes the stream's shared pointer instead of its argument, so that the cart stays
    // alive for later clicks.
    m_subscription = stream.subscribe(this, [this, stream](const CartModel &) {
        m_cart = stream.valuePointer();
        showCart(*m_cart);
    });
}

QList<CartItemTile *> SalesReturnCart::tiles() const
{
    // Tiles are direct children of m_list, so the search need not descend into the widgets inside
    // each tile.
    return m_list->findChildren<CartItemTile *>(QString(), Qt::FindDirectChildrenOnly);
}

bool SalesReturnCart::isExchangeLine(const CartItemModel &line)
{
    // A false result guarantees that line.sales is set; showCart and plus rely on this when they
    // dereference it.
    return line.lineType == CartItemType::exchange || !line.sales;
}

CartItemModel SalesReturnCart::lineCopy(const CartItemModel &line, double quantity, bool withPurchase)
{
    // In this class only plus on an exchange line keeps the purchase; its other calls hand over a
    // copy without one.
    CartItemModel copy = CartItemTile::actionLineOf(line, quantity);
    if (!withPurchase)
        copy.purchase.reset();
    return copy;
}

QString SalesReturnCart::removeName(const CartItemModel &line)
{
    // A sold line without a name of its own is named after its stock, as a card would name it.
    if (line.sales && line.sales->name.isEmpty()) {
        // The line itself is const, so the sold line is taken off a copy; nameOf then cannot pick
        // the blank sold name.
        CartItemModel stock = line;
        stock.sales.reset();
        return CartItemTile::nameOf(stock);
    }
    return CartItemTile::nameOf(line);
}

// The pointer leads into m_cart and is valid only while that cart is held. The actions copy the
// line before they call the cart owner, since a newly published cart replaces m_cart.
const CartItemModel *SalesReturnCart::lineOf(const QString &lineId) const
{
    return m_cart ? m_cart->items.find(lineId) : nullptr;
}

void SalesReturnCart::showCart(const CartModel &cart)
{
    // A redraw can be set off by a click on one of these tiles, through plus or minus and the cart
    // owner, so the old tiles go through the deferred clearing helper.
    clearLayoutLater(m_lines);
    if (cart.items.isEmpty()) {
        m_pages->setCurrentIndex(1);
        return;
    }
    for (const auto &[key, line] : cart.items) {
        // The callbacks outlive the loop, so they hold a copy of the key and look the line up
        // afresh on each click.
        const QString id = key;
        QWidget *quantity = nullptr;
        // An exchange line shows a plain label, so its number changes only through plus and minus;
        // a returned line gets the control where a quantity can be typed.
        if (isExchangeLine(line)) {
            auto *label = new QLabel(toCleanString(line.quantity.toDouble()));
            label->setObjectName(QStringLiteral("exchangeQuantity"));
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
            quantity = label;
        } else {
            quantity = new CartCounterWidget(line.quantity.toDouble(), *line.sales, line, m_cartType, m_cartBloc);
        }
        auto *tile = new CartItemTile(
            line, [this, id] { plus(id); }, [this, id] { minus(id); }, serialView(line), discountView(line, cart),
            [this, id] { askToRemove(id); }, {}, quantity, false, m_store, m_list);
        tile->setProperty("lineKey", key);
        tile->nameConditionsFrom(m_conditionNames);
        m_lines->addWidget(tile);
    }
    // The stretch takes up the spare height, so a few tiles stay at the top.
    m_lines->addStretch(1);
    m_pages->setCurrentIndex(2);
}

QWidget *SalesReturnCart::serialView(const CartItemModel &line)
{
    if (line.sn.isEmpty())
        return nullptr;
    // A returned line shows chips only if its sold line lists serial numbers, even when the cart
    // line carries some itself.
    if (!isExchangeLine(line) && !hasSoldSerials(line))
        return nullptr;
    // The click handler holds the line as it was at this redraw; the next published cart rebuilds
    // the chips with the new selection.
    return returnSerialChips(line.sn, !isExchangeLine(line), QColor(0x0d, 0x47, 0xa1),
                             [this, line] { openSerialSelector(line); });
}

QWidget *SalesReturnCart::discountView(const CartItemModel &line, const CartModel &cart)
{
    const double share = lineDiscountShare(m_cartBloc, line, cart, m_cartType);
    // Written as a negated test so that a NaN share is left out along with zero and negative ones.
    if (!(share > 0))
        return nullptr;
    auto *label =
        new QLabel(QStringLiteral("• Discount: ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(share, m_store));
    label->setObjectName(QStringLiteral("lineDiscount"));
    label->setAlignment(Qt::AlignRight);
    label->setStyleSheet(QStringLiteral("color: #66bb6a; font-size: 12px;"));
    return label;
}

void SalesReturnCart::openSerialSelector(const CartItemModel &line)
{
    if (!line.sales)
        return;
    // The parent is the window and not a tile, because tiles are replaced on every redraw. The
    // dialog is shown without waiting for a result; it gets the cart owner to work with directly.
    auto *selector = new ImeiOrSnNumberSelectorAlertDialogForSalesReturn(
        *line.sales, line.selectedIndexes, line.returnNote.value_or(QString()), m_cartType, m_cartBloc, window());
    selector->setModal(true);
    selector->show();
}

void SalesReturnCart::plus(const QString &lineId)
{
    const CartItemModel *found = lineOf(lineId);
    if (!found)
        return;
    const CartItemModel line = *found;
    if (isExchangeLine(line)) {
        // An exchange line hands out stock: no more than its batch holds.
        if (!exchangeLineHasRoom(line)) {
            toast(QString::fromLatin1(cart_text::kMaximumItems));
            return;
        }
        // The copy carries the step and not the new total: a line of 3 is passed on with quantity
        // 1.
        m_cartBloc.addToCart(lineCopy(line, 1, true), m_cartType);
        return;
    }
    // The count of chosen serial numbers is the quantity here, so a bare plus could not tell which
    // unit is meant.
    if (hasSoldSerials(line)) {
        toast(kSerialNotice);
        return;
    }
    // When nothing is left to return, the click does nothing and shows no message.
    if (m_cart && CartBloc::canReturnThisSales(*m_cart, *line.sales))
        m_cartBloc.addToCart(lineCopy(line, 1), m_cartType);
}

void SalesReturnCart::minus(const QString &lineId)
{
    const CartItemModel *found = lineOf(lineId);
    if (!found)
        return;
    const CartItemModel line = *found;
    // Only returned lines are held back for serial numbers; an exchange line goes down by one even
    // if it has them.
    if (!isExchangeLine(line) && hasSoldSerials(line)) {
        toast(kSerialNotice);
        return;
    }
    m_cartBloc.removeFromCart(lineCopy(line, 1), m_cartType);
}

void SalesReturnCart::askToRemove(const QString &lineId)
{
    const CartItemModel *found = lineOf(lineId);
    // The pointer clears itself when the dialog is destroyed, so a second click while the question
    // exists opens no other.
    if (!found || m_removeDialog)
        return;
    const CartItemModel line = *found;
    QPointer<SalesReturnCart> self(this);
    // The answer may come after this widget is gone, hence the guarded pointer. It acts on the
    // line as it was when the question was asked, with quantity 0 and the last argument true to
    // take off the whole line and not one unit.
    m_removeDialog = askToRemoveCartLine(this, removeName(line), [self, line] {
        if (self)
            self->m_cartBloc.removeFromCart(lineCopy(line, 0), self->m_cartType, true);
    });
}

} // namespace pos
