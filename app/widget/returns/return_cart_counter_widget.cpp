/*
 * Shows the quantity of one return line and lets the user replace it through a dialog. A left
 * click released inside the field reaches tap(), which either toasts a notice for a
 * serial-numbered line or opens the dialog. Its "Update" button passes the typed text to update(),
 * which checks it against m_rule and hands the line built by m_rule.lineAt to the cart. The two
 * subclasses only supply a rule from purchaseReturnQuantityRule(). A cart change can replace this
 * control, so the dialog hangs on the window and reaches back through guarded pointers.
 */
#include "widget/returns/return_cart_counter_widget.h"

#include "bloc/cart_bloc.h"
#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "util/helper.h"
#include "util/regx.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/formatted_line_edit.h"
#include "widget/returns/purchase_return_lines.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

const QString kReturnCartCounterWidgetSerialNotice =
    QStringLiteral("Add / Remove each IMEI / Serial Number from below !");
const QColor kReturnCartCounterWidgetBlue(0x21, 0x96, 0xf3);

} // namespace

ReturnCartCounterWidget::ReturnCartCounterWidget(double quantity, ReturnQuantityRule rule, CartBloc &cartBloc,
                                                 QWidget *parent)
    : QLineEdit(parent)
    , m_rule(std::move(rule))
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("cartCounter"));
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::NoContextMenu);
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    setMaximumWidth(56);
    installFormatter(this, std::make_shared<AllowFilterFormatter>(m_rule.pattern));
    setText(toCleanString(quantity));
}

// Visibility is tested as well as the pointer, because a closed dialog with WA_DeleteOnClose lives
// on until the event loop deletes it.
CustomAlertDialog *ReturnCartCounterWidget::dialog() const
{
    return m_dialog && m_dialog->isVisible() ? m_dialog.data() : nullptr;
}

void ReturnCartCounterWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A press that is dragged out of the field before the release does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void ReturnCartCounterWidget::tap()
{
    if (m_rule.serialNumbered) {
        toast(kReturnCartCounterWidgetSerialNotice);
        return;
    }
    // A second tap while the dialog is open leaves it and its typed text alone.
    if (dialog())
        return;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *input = new QLineEdit(text(), body);
    input->setObjectName(QStringLiteral("quantityInput"));
    input->setMinimumWidth(240);
    installFormatter(input, std::make_shared<AllowFilterFormatter>(m_rule.pattern));
    layout->addWidget(input);
    QPointer<ReturnCartCounterWidget> self(this);
    // The buttons are built before the dialog they close, so they share this holder, which is
    // filled once the dialog exists. It holds a QPointer, so it neither owns the dialog nor
    // dangles after it.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>([holder] {
                                         if (*holder)
                                             (*holder)->closeWithoutValue();
                                     }),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Update"),
                                         [self, holder, input = QPointer<QLineEdit>(input)] {
                                             // If a redraw has removed this control in the
                                             // meantime, the press only closes the dialog and the
                                             // cart stays unchanged.
                                             if (self && input)
                                                 self->update(input->text());
                                             else if (*holder)
                                                 (*holder)->closeWithoutValue();
                                         },
                                         cartActionIcon(CartActionIcon::update), kReturnCartCounterWidgetBlue)};
    // Over the window: the cart redraws its lines (and this field) at every change.
    auto *dialog = new CustomAlertDialog(
        std::move(buttons), QStringLiteral("Edit Quantity"), QString(), body, kReturnCartCounterWidgetBlue,
        cartActionIcon(CartActionIcon::update, kReturnCartCounterWidgetBlue), {}, false, window());
    dialog->setObjectName(QStringLiteral("editQuantityDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *holder = dialog;
    m_dialog = dialog;
    dialog->open();
    input->setFocus();
    // The current quantity is preselected, so typing replaces it instead of adding digits to it.
    input->selectAll();
}

// Checks run in order and the first that fails decides the toast; only a quantity that passes them
// all reaches the cart. The name hides QWidget::update(), so a repaint of this type has to be
// requested through the base class.
void ReturnCartCounterWidget::update(const QString &typed)
{
    // Copied to a local because addToCart() may lead to this control being destroyed; after that
    // call no member may be touched.
    QPointer<CustomAlertDialog> dialog = m_dialog;
    try {
        const QString text = typed.trimmed();
        const double quantity = convertToDouble(text);
        if (text.isEmpty()) {
            toast(QStringLiteral("Please provide input"));
        } else if (m_rule.wholeNumbers && (text.contains(QLatin1Char('.')) || quantity != std::floor(quantity))) {
            // "1.5" and "2." alike: the cart holds whole units only.
            toast(QStringLiteral("Please provide a whole number"));
        } else if (!(quantity > 0)) {
            // Written as a negation so that NaN, which fails every comparison, is refused too.
            toast(QStringLiteral("Please provide the quantity greater than zero"));
        } else if (quantity > m_rule.maximum) {
            // The maximum itself is allowed: with a maximum of 3, typing 3 passes and 4 is
            // refused.
            toast(QStringLiteral("You can only return maximum ") + toCleanString(m_rule.maximum) +
                  QStringLiteral(" product"));
        } else if (m_rule.lineAt) {
            m_cartBloc.addToCart(m_rule.lineAt(quantity), m_rule.cartType, true);
        }
    } catch (const std::exception &error) {
        handleError(error);
    }
    // Reached after a refusal or an exception as well, so a rejected entry has to be typed again
    // in a new dialog.
    if (dialog)
        dialog->closeWithValue(true);
}

// With 5 sold and 2 returned the maximum is 3; with 2.5 sold and 1 returned, 1.5 is left and
// rounds to 2. When nothing is left the maximum is 0 or below, and update() then refuses every
// positive quantity.
ReturnQuantityRule purchaseReturnQuantityRule(CartType cartType, const PurchaseModel &purchase,
                                              const CartItemModel &line)
{
    ReturnQuantityRule rule;
    rule.cartType = cartType;
    // Halves away from zero.
    rule.maximum = std::round(purchase.quantitySold - purchase.quantityReturned);
    rule.wholeNumbers = true;
    rule.serialNumbered = !purchase.serialNumberSold.isEmpty();
    rule.pattern = regx::filterPositiveWholeAndDecimalNumbers();
    // Captures copies, since the rule is stored in the control and outlives the arguments. Each
    // call starts from the original line, not from the result of an earlier call.
    rule.lineAt = [purchase, line](double quantity) {
        CartItemModel item = line;
        item.purchase = purchase;
        item.returnNote = line.returnNote;
        item.quantity = Number(wholeOf(quantity));
        return item;
    };
    return rule;
}

PurchaseReturnCartCounterWidget::PurchaseReturnCartCounterWidget(double quantity, PurchaseModel purchase,
                                                                 CartItemModel line, CartBloc &cartBloc,
                                                                 QWidget *parent)
    : ReturnCartCounterWidget(quantity, purchaseReturnQuantityRule(CartType::purchase_return, purchase, line), cartBloc,
                              parent)
{
}

// A line without a purchased line falls back to a default PurchaseModel, which then sets the
// maximum and the serial-number check.
CustomerPurchaseReturnCartCounterWidget::CustomerPurchaseReturnCartCounterWidget(CartItemModel line, CartBloc &cartBloc,
                                                                                 QWidget *parent)
    : ReturnCartCounterWidget(
          line.quantity.toDouble(),
          purchaseReturnQuantityRule(CartType::customer_purchase_return, line.purchase.value_or(PurchaseModel()), line),
          cartBloc, parent)
{
}

} // namespace pos
