/*
 * Shows a cart line's quantity in a read-only line edit and changes it through a dialog. Mouse and
 * keyboard both lead to tap(), which turns serial-numbered lines away or opens the dialog; its
 * "Update" starts updateQuantity(), which checks the text and the stock and leaves the commit to
 * _handleCartUpdate(). The field, the dialog's buttons and the running coroutine share one
 * QuantityUpdate through a shared pointer, so a commit can end after the field is gone. While its
 * `updating` flag is up, both dialog buttons do nothing.
 */
#include "widget/tiles/cart_item_counter_text_field_widget.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "util/helper.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/formatted_line_edit.h"
#include "widget/tiles/cart_item_tile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <exception>

namespace pos {

namespace {

const QColor kCartItemCounterTextFieldWidgetBlue(0x21, 0x96, 0xf3);

// The carts whose lines count whole units only.
bool countsWholeUnits(CartType type)
{
    return type == CartType::job || type == CartType::purchase || type == CartType::customer_purchase;
}

} // namespace

struct CartItemCounterTextFieldWidget::QuantityUpdate
{
    ProductModel product;
    std::optional<ProductBatchModel> batch;
    CartType cartType = CartType::sales;
    // Empty for the purchase carts; this decides which checks updateQuantity() makes.
    std::optional<Screen> screen;
    CartItemModel line;
    // Not owned: the cart owner has to outlive every holder of this state, a commit still waiting
    // included.
    CartBloc *cartBloc = nullptr;
    // Guarded pointers, because the dialog deletes itself on closing while this state may live on;
    // they then read as null.
    QPointer<CustomAlertDialog> dialog;
    QPointer<QLineEdit> input;
    bool updating = false;
};

namespace {

// Sets the line to the quantity on the field's cart; the repair-job cart then waits for its sync.
QCoro::Task<void> _handleCartUpdate(std::shared_ptr<CartItemCounterTextFieldWidget::QuantityUpdate> state,
                                    double quantity, QString typed)
{
    const CartType type = state->cartType;
    const bool salesCart = type == CartType::guest_sales || type == CartType::sales || type == CartType::job;
    const bool purchaseCart = type == CartType::purchase || type == CartType::customer_purchase;
    // Screen and cart type have to agree. With a screen only the two sales carts and the
    // repair-job cart pass, without one only the two purchase carts; another pairing leaves the
    // cart as it is.
    if (state->screen ? !salesCart : !purchaseCart)
        co_return;

    // A new line is filled field by field and the stored one stays untouched. What is not copied
    // here keeps its default, so a field the cart needs to retain has to be added to this list.
    CartItemModel item;
    item.id = state->line.id;
    // As typed: a whole number stays a whole number.
    const QVariant parsed = convertToNum(typed);
    item.quantity = parsed.typeId() == QMetaType::LongLong ? Number(parsed.toLongLong()) : Number(quantity);
    item.productUnitType = state->line.productUnitType;
    item.createdOn = state->line.createdOn;
    item.productBatch = state->line.productBatch;
    item.notes = state->line.notes;
    item.sn = state->line.sn;
    item.selectedIndexes = state->line.selectedIndexes;
    item.product = state->product;
    item.lineType = CartItemType::sale;
    state->cartBloc->addToCart(item, type, true);
    // The other carts are done once addToCart() returns; only this one keeps the coroutine, and
    // with it the dialog, waiting.
    if (type == CartType::job)
        co_await state->cartBloc->updateLocalCartWithServerCart();
}

// "Update": checks the typed quantity, commits it where the line may take it, and closes the dialog once the
// commit has run to its end.
QCoro::Task<void> updateQuantity(std::shared_ptr<CartItemCounterTextFieldWidget::QuantityUpdate> state, QString typed)
{
    // The task starts running at once, so the flag is up before the button's callback returns and
    // a second press is ignored. State and text are taken by value because they must last across
    // the wait.
    state->updating = true;
    // Both handlers end the error here, so the lines after them still lower the flag and close the
    // dialog.
    try {
        if (typed.isEmpty()) {
            toast(QStringLiteral("Please provide input"));
        } else {
            const double quantity = convertToDouble(typed);
            // Written as a negation so that a value that is not a number is refused along with
            // zero and negatives.
            if (!(quantity > 0)) {
                toast(QStringLiteral("Please provide the quantity greater than zero"));
            } else if (!state->screen) {
                // Weighed and measured lines keep their quantity here.
                if (state->line.productUnitType == ProductUnitType::unit)
                    co_await _handleCartUpdate(state, quantity, typed);
            } else if (state->product.enableStock) {
                // Without a batch there is no stock figure to allow the quantity against.
                const bool inStock = state->batch && state->batch->getAvailableToSale().toDouble() >= quantity;
                // With 5 available, 5 is accepted and 6 brings the notice. A line in stock that is
                // not counted in units matches neither branch below, so its quantity stays.
                if (!inStock)
                    toast(QStringLiteral("Maximum stock added to cart."));
                else if (state->line.productUnitType == ProductUnitType::unit)
                    co_await _handleCartUpdate(state, quantity, typed);
            } else {
                // With stock keeping off, the unit type is not asked, so weighed and measured
                // lines are updated too.
                co_await _handleCartUpdate(state, quantity, typed);
            }
        }
    } catch (const std::exception &error) {
        handleError(error);
    } catch (...) {
        toast(QStringLiteral("Failed to update the quantity"));
    }
    // Reached on every path, also after a refused quantity. The dialog may have gone during the
    // wait, hence the test.
    state->updating = false;
    if (state->dialog)
        state->dialog->closeWithValue(true);
}

} // namespace

CartItemCounterTextFieldWidget::CartItemCounterTextFieldWidget(double quantity, ProductModel product,
                                                               std::optional<ProductBatchModel> batch,
                                                               CartType cartType, std::optional<Screen> screen,
                                                               CartItemModel line, CartBloc &cartBloc, QWidget *parent)
    : QLineEdit(parent)
    , m_state(std::make_shared<QuantityUpdate>())
{
    m_state->product = std::move(product);
    m_state->batch = std::move(batch);
    m_state->cartType = cartType;
    m_state->screen = screen;
    m_state->line = std::move(line);
    m_state->cartBloc = &cartBloc;
    setObjectName(QStringLiteral("cartItemQuantity"));
    // Typing happens in the dialog only; the field itself acts as a button.
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::NoContextMenu);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setText(CartItemTile::quantityText(quantity));
    setToolTip(QStringLiteral("Update Quantity"));
}

CartItemCounterTextFieldWidget::~CartItemCounterTextFieldWidget() = default;

// Writing into the shared state is what lets an open dialog commit to the new line. The text
// already typed there is left alone, and cart type, screen and cart owner stay, so the new line
// has to belong to the same cart.
void CartItemCounterTextFieldWidget::showLine(double quantity, ProductModel product,
                                              std::optional<ProductBatchModel> batch, CartItemModel line)
{
    m_state->product = std::move(product);
    m_state->batch = std::move(batch);
    m_state->line = std::move(line);
    setText(CartItemTile::quantityText(quantity));
}

bool CartItemCounterTextFieldWidget::acceptsDecimals() const
{
    // Asked first, so that a partial-quantity flag on the product or batch cannot allow decimals
    // on these carts.
    if (countsWholeUnits(m_state->cartType))
        return false;
    // A batch decides alone: if its flag is off, the product's flag does not count.
    return m_state->batch ? m_state->batch->enablePartialQuantity : m_state->product.enablePartialQuantity;
}

CustomAlertDialog *CartItemCounterTextFieldWidget::dialog() const
{
    // A closed dialog may wait a moment for its deletion.
    return m_state->dialog && m_state->dialog->isVisible() ? m_state->dialog.data() : nullptr;
}

bool CartItemCounterTextFieldWidget::isUpdating() const
{
    return m_state->updating;
}

void CartItemCounterTextFieldWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // As with a button, letting go outside the field cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void CartItemCounterTextFieldWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tap();
        // Accepting the key keeps it from travelling on to the parent, where Return might set off
        // something else.
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CartItemCounterTextFieldWidget::tap()
{
    if (m_state->product.enableSerialNumber) {
        toast(QStringLiteral("Add / Remove each IMEI / Serial Number from below !"));
        return;
    }
    // A second dialog would overwrite the dialog and input pointers of the first in the shared
    // state.
    if (dialog() != nullptr)
        return;
    openDialog();
}

void CartItemCounterTextFieldWidget::openDialog()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("quantityBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel(QStringLiteral("Quantity"), body);
    caption->setObjectName(QStringLiteral("quantityLabel"));
    caption->setStyleSheet(QStringLiteral("color: #616161; font-size: 13px;"));
    layout->addWidget(caption);
    // Starts from the shown text, which is selected at the end so that typing replaces it.
    auto *input = new QLineEdit(text(), body);
    input->setObjectName(QStringLiteral("quantityInput"));
    input->setMinimumWidth(240);
    input->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: 5px; padding: 8px;"
                                        " font-size: 15px; }"));
    // The filter is chosen once, when the dialog opens; a later showLine() does not change it.
    installFormatter(input, std::make_shared<AllowFilterFormatter>(acceptsDecimals()
                                                                       ? regx::filterPositiveWholeAndDecimalNumbers()
                                                                       : regx::filterPositiveWholeNumber()));
    layout->addWidget(input);
    m_state->input = input;

    // The buttons capture the state and not the field, which may be deleted while the dialog is
    // open. The state points back to the dialog without owning it, so no ownership cycle arises.
    const std::shared_ptr<QuantityUpdate> state = m_state;
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>([state] {
                                         if (state->dialog && !state->updating)
                                             state->dialog->closeWithoutValue();
                                     }),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Update"),
                                         [state] {
                                             if (state->input && !state->updating)
                                                 updateQuantity(state, state->input->text());
                                         },
                                         cartActionIcon(CartActionIcon::update), kCartItemCounterTextFieldWidgetBlue)};
    // Above the window, not the field: the cart view may rebuild its lines while the dialog waits for a commit.
    auto *dialog = new CustomAlertDialog(
        std::move(buttons), QStringLiteral("Update Quantity"), QString(), body, kCartItemCounterTextFieldWidgetBlue,
        cartActionIcon(CartActionIcon::update, kCartItemCounterTextFieldWidgetBlue), {}, false, window());
    dialog->setObjectName(QStringLiteral("updateQuantityDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_state->dialog = dialog;
    // open() returns at once, unlike exec(), so the focus and selection below are set while the
    // dialog is up.
    dialog->open();
    input->setFocus();
    input->selectAll();
}

} // namespace pos
