/*
 * Turns the carts published on the cart owner's stream into line tiles, and clicks on those tiles
 * back into cart operations. A click runs one of the line coroutines, which changes the cart
 * through m_cartBloc and then lets syncJob send it to the backend; the tiles are not touched,
 * since showCart rebuilds them from the next published cart. Handlers therefore hold a copy of the
 * line as it was when its tile was built. The cart can change while a coroutine runs, so the
 * coroutines check a QPointer to the widget before using its members again.
 */
#include "screen/sales/sales_cart.h"

#include "screen/sales/sales_lines.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_flow.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"
#include "widget/controls/audio_feedback.h"
#include "widget/product_condition/product_condition_choices.h"
#include "widget/tiles/cart_item_counter_text_field_widget.h"
#include "widget/tiles/cart_item_tile.h"
#include "widget/tiles/flow_layout.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

const QString kSerialNotice = QStringLiteral("Add / Remove each IMEI / Serial Number from below !");
const QString kSalesCartGreen = QStringLiteral("#2e7d32");

// The reason is compared in upper case, so its spelling may vary in case. An entry without a
// reason, or one that is not a discount, does not count as an offer.
bool isOfferEntry(const FeeOrDiscountModel &entry)
{
    return entry.discountType == DiscountFeeType::discount && entry.reason &&
           entry.reason->toUpper() == QLatin1String("DISCOUNT (OFFER)");
}

} // namespace

CartItemModel actionLineOf(const CartItemModel &line, double quantity)
{
    // A sales cart's actions always hand a sold line.
    CartItemModel copy = CartItemTile::actionLineOf(line, quantity);
    // Set after the tile's copy is made, so it overrides whatever type that copy carries.
    copy.lineType = CartItemType::sale;
    return copy;
}

// The pages are added in the order waiting, empty, lines, and showCart picks them by the indexes 1
// and 2, so a page inserted between them would break it. The waiting page stays up until the first
// cart arrives.
SalesCart::SalesCart(StoreModel store, StaffModel staff, TerminalModel terminal, InvoiceType invoiceType,
                     CartType cartType, CartBloc &cartBloc, QWidget *parent, QueryListener *conditions)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_cartType(salesCartFlowOf(cartType))
    , m_cartBloc(cartBloc)
{
    Q_UNUSED(invoiceType);
    setObjectName(QStringLiteral("salesCart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    auto *waiting = new QProgressBar;
    waiting->setObjectName(QStringLiteral("cartWaiting"));
    // An equal minimum and maximum makes Qt show a busy indicator instead of a percentage.
    waiting->setRange(0, 0);
    m_pages->addWidget(waiting);
    m_pages->addWidget(new EmptyCart);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_lines = new QVBoxLayout(m_list);
    m_lines->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(m_list);
    m_pages->addWidget(scroll);
    // Without a listener m_conditionNames stays null, and the tiles are handed that null.
    if (conditions)
        m_conditionNames = new ProductConditionChoices(conditions, this);
    // Subscribed last, because showCart needs the pages and the line layout in place, even if a
    // cart is delivered during the subscription itself.
    m_subscription =
        m_cartBloc.cartStream(m_cartType).subscribe(this, [this](const CartModel &cart) { showCart(cart); });
}

// Works from its arguments alone, with the time passed in as nowMs, so the same input gives the
// same notes. The order is fixed: the line's share of the cart discount, then its offers, then the
// product's own discount.
QList<SalesLineDiscountNote> SalesCart::discountNotes(const CartItemModel &line, const CartModel &cart,
                                                      CartType cartType, const StoreModel &store, bool withOfferChips,
                                                      qint64 nowMs)
{
    using Kind = SalesLineDiscountNote::Kind;
    QList<SalesLineDiscountNote> notes;
    // Offers get notes of their own below, so their amounts are summed here to be kept out of the
    // cart discount.
    double offerEntries = 0;
    for (const FeeOrDiscountModel &entry : cart.feeOrDiscount) {
        if (isOfferEntry(entry))
            offerEntries += entry.amount;
    }
    // What is left of the total once product discounts and offers are taken out. With a total of
    // 30, product discounts of 5 and offers of 5, 20 remain to be spread over the lines.
    const double cartDiscount =
        CartBloc::getCartTotalDiscount(cart, cartType) - CartBloc::calculateProductDiscount(cart) - offerEntries;
    const double subtotal = CartBloc::getCartSubTotal(cart, cartType);
    // The line bears the discount in proportion to its part of the subtotal. With 20 to spread, a
    // subtotal of 200, a unit price of 50 and a quantity of 2, the share is 20 * (50 / 200) * 2 =
    // 10. A subtotal of zero gives no share and avoids the division.
    const double share =
        subtotal > 0 ? cartDiscount * (CartItemTile::unitPriceOf(line, false) / subtotal) * line.quantity.toDouble()
                     : 0;
    if (share > 0)
        notes.append(
            {Kind::cart,
             QStringLiteral("Discount (Cart): ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(share, store),
             QString()});
    if (withOfferChips && cart.appliedOffers) {
        for (const AppliedOfferModel &offer : *cart.appliedOffers) {
            if (!offer.perItem)
                continue;
            // An offer may cover other lines only; then there is no amount under this line's id
            // and no chip is made.
            const Number *amount = offer.perItem->find(line.id);
            if (amount && amount->toDouble() > 0)
                notes.append({Kind::offer,
                              offer.title + QStringLiteral(" - ") +
                                  CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount->toDouble(), store),
                              offer.id});
        }
    }
    if (line.product && line.product->discountActive && line.product->enableStock && line.productBatch) {
        // The discount is looked up by the batch's condition; a batch without one asks with an
        // empty string.
        const std::optional<ProductDiscountModel> discount =
            line.product->discountFor(line.productBatch->condition.value_or(QString()));
        // The expiry must lie strictly after nowMs: a discount that expires at this very
        // millisecond is no longer shown.
        if (discount && discount->expireOn > nowMs) {
            // Only the type "fixed" is formatted as money; any other type is shown as its value
            // followed by a percent sign.
            const QString value =
                discount->type == QLatin1String("fixed")
                    ? CartBloc::getPriceWithCurrencySymbolAndFloatDigit(discount->value.toDouble(), store)
                    : discount->value.toString() + QStringLiteral("%");
            notes.append({Kind::product, QStringLiteral("Discount (Product): ") + value, QString()});
        }
    }
    return notes;
}

// Returns null when there is nothing to note, so the tile gets no empty box. The view is made
// without a parent and handed to the tile.
QWidget *SalesCart::notesView(const CartItemModel &line, const CartModel &cart)
{
    // Staff with the kiosk role get no offer chips and so cannot take an offer off from here.
    const bool chips = m_staff.role.toLower() != QLatin1String("kiosk");
    const QList<SalesLineDiscountNote> notes = discountNotes(line, cart, m_cartType, m_store, chips, Clock::nowMs());
    if (notes.isEmpty())
        return nullptr;
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("discountNotes"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const SalesLineDiscountNote &note : notes) {
        if (note.kind != SalesLineDiscountNote::Kind::offer) {
            auto *label = new QLabel(note.text, view);
            label->setObjectName(QStringLiteral("discountNote"));
            label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kSalesCartGreen));
            column->addWidget(label);
            continue;
        }
        // An offer chip, with the mark that takes the offer off.
        const QString offerId = note.offerId;
        auto *chip = new QToolButton(view);
        chip->setObjectName(QStringLiteral("offerChip"));
        chip->setText(note.text);
        chip->setProperty("offerId", offerId);
        chip->setIcon(cartActionIcon(CartActionIcon::close, QColor(0x2e, 0x7d, 0x32)));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Right to left puts the icon after the text, so the close mark stands at the chip's end.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: #e8f5e9; border-radius: 8px;"
                                           " padding: 1px 6px; font-size: 11px; }")
                                .arg(kSalesCartGreen));
        // The call names the offer but no line, so it takes the offer off the cart as a whole, not
        // just off this line.
        connect(chip, &QToolButton::clicked, this,
                [this, offerId] { m_cartBloc.removeAppliedOfferAndRecalculate(m_cartType, offerId); });
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    return view;
}

// Returns null for a product without serial numbers. A click on a chip does not remove its number
// directly: the chips and the "+" all open the same editor with the line's full list.
QWidget *SalesCart::serialChips(const CartItemModel &line)
{
    if (!line.product || !line.product->enableSerialNumber)
        return nullptr;
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("serialChips"));
    auto *flow = new FlowLayout(view, 4, 4);
    for (const QString &serial : line.sn) {
        auto *chip = new QToolButton(view);
        chip->setObjectName(QStringLiteral("serialChip"));
        chip->setText(serial);
        chip->setIcon(cartActionIcon(CartActionIcon::close, QColor(0x61, 0x61, 0x61)));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setStyleSheet(
            QStringLiteral("QToolButton { background: #eeeeee; border-radius: 8px; padding: 2px 6px; }"));
        connect(chip, &QToolButton::clicked, this, [this, line] { editSerialNumbers(line); });
        flow->addWidget(chip);
    }
    auto *more = new QToolButton(view);
    more->setObjectName(QStringLiteral("addSerial"));
    more->setText(QStringLiteral("+"));
    connect(more, &QToolButton::clicked, this, [this, line] { editSerialNumbers(line); });
    flow->addWidget(more);
    return view;
}

void SalesCart::showCart(const CartModel &cart)
{
    // A rebuild can start from a click in one of these tiles, so a tile must not be destroyed here
    // while its own handler may still be running.
    clearLayoutLater(m_lines);
    if (cart.items.isEmpty()) {
        m_pages->setCurrentIndex(1);
        return;
    }
    for (const auto &[key, line] : cart.items) {
        QWidget *quantity = nullptr;
        // The quantity field needs the product, so a line without one gets a tile with no field.
        if (line.product) {
            quantity = new CartItemCounterTextFieldWidget(line.quantity.toDouble(), *line.product, line.productBatch,
                                                          m_cartType, Screen::Sales, line, m_cartBloc);
        }
        // The handlers drop the returned tasks. A QCoro task starts at once and runs on without
        // its handle, which is why the coroutines take the line by value: the tile and its
        // captured copy may be gone before they finish.
        auto *tile = new CartItemTile(
            line, [this, line] { increment(line); }, [this, line] { decrement(line); }, serialChips(line),
            notesView(line, cart), [this, line] { askToRemove(line); }, {}, quantity, false, m_store, m_list);
        tile->setProperty("lineKey", key);
        tile->nameConditionsFrom(m_conditionNames);
        m_lines->addWidget(tile);
    }
    // Takes up the spare height, so a few tiles stay together at the top.
    m_lines->addStretch(1);
    m_pages->setCurrentIndex(2);
}

// Does nothing for flows that are not kept on the server. Failures end here as a toast, so callers
// carry on after the await and the local change is not undone.
QCoro::Task<void> SalesCart::syncJob()
{
    if (!cartFlow(m_cartType).syncsWithServer)
        co_return;
    try {
        // Nothing after the await reads a member, so the widget may be deleted while the request
        // is under way.
        CartBloc &cartBloc = m_cartBloc;
        co_await cartBloc.updateLocalCartWithServerCart();
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
    }
}

// A product with serial numbers only gets the notice, since its pieces are added and removed
// number by number in the editor.
QCoro::Task<void> SalesCart::increment(CartItemModel line)
{
    if (line.product && line.product->enableSerialNumber) {
        toast(kSerialNotice);
        co_return;
    }
    const bool tracked = line.product && line.product->enableStock;
    // A stock-tracked line needs more available than it already holds: with 5 available, a
    // quantity of 4 may grow and a quantity of 5 may not. A missing batch counts as no stock.
    if (tracked &&
        !(line.productBatch && line.productBatch->getAvailableToSale().toDouble() > line.quantity.toDouble())) {
        toast(QStringLiteral("Maximum stock added to cart"));
        co_return;
    }
    // Changing the cart may set off listeners that delete this widget, and syncJob reads its
    // members, so it is checked before the call.
    QPointer<SalesCart> self(this);
    m_cartBloc.addToCart(actionLineOf(line, 1), m_cartType);
    if (self)
        co_await syncJob();
}

// Mirrors increment without the stock check. There is no lower limit here; a line that holds a
// single piece is left to removeFromCart.
QCoro::Task<void> SalesCart::decrement(CartItemModel line)
{
    if (line.product && line.product->enableSerialNumber) {
        toast(kSerialNotice);
        co_return;
    }
    QPointer<SalesCart> self(this);
    m_cartBloc.removeFromCart(actionLineOf(line, 1), m_cartType);
    if (self)
        co_await syncJob();
}

// Started by the "Remove" button of the question. Unlike the single steps it also takes
// serial-numbered lines. The question stays open until the sync has ended, well or badly, and both
// the widget and the dialog are checked again, as either may have gone meanwhile.
QCoro::Task<void> SalesCart::remove(CartItemModel line)
{
    QPointer<SalesCart> self(this);
    m_cartBloc.removeFromCart(actionLineOf(line, 0), m_cartType, true);
    if (self)
        co_await syncJob();
    if (self && m_removeDialog)
        m_removeDialog->closeWithoutValue();
}

void SalesCart::askToRemove(CartItemModel line)
{
    // The cancel button is built before the dialog exists, so it shares a holder that is filled
    // once the question is open.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    const QColor red(0xf4, 0x43, 0x36);
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>(closesQuestion(holder)),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Remove"),
                                         [self = QPointer<SalesCart>(this), line] {
                                             // Does not close the question; remove does that
                                             // itself when it is done.
                                             if (self)
                                                 self->remove(line);
                                         },
                                         cartActionIcon(CartActionIcon::remove, Qt::white), red)};
    m_removeDialog =
        openSalesQuestion(std::move(buttons), QStringLiteral("removeCartItemDialog"),
                          QStringLiteral("Remove ") + CartItemTile::nameOf(line).toUpper(),
                          QStringLiteral("Are you sure you want to remove this item from cart ?"), red, QIcon(), this);
    *holder = m_removeDialog;
}

// Both the product and the batch are dereferenced for the selector, so a line that lacks either
// opens nothing.
void SalesCart::editSerialNumbers(const CartItemModel &line)
{
    if (!line.product || !line.productBatch)
        return;
    auto *selector = new ImeiOrSnNumberSelectorAlertDialog(*line.product, *line.productBatch, line.sn, m_cartType,
                                                           m_cartBloc, {}, true, window());
    selector->setModal(true);
    // Returns at once; being modal, the selector still blocks the window behind it while it is
    // open.
    selector->show();
}

} // namespace pos
