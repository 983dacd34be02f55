/*
 * A read-only quantity field that opens an edit dialog on a left click. The dialog's "Update"
 * button passes the typed text to the static update(), which checks it, puts a changed copy of the
 * line into the buyback cart and tells the dialog whether to close. Lines with serial numbers get
 * a notice instead of the dialog. The dialog works on copies, so it does not need this field to
 * stay alive.
 */
#include "screen/buyback_purchase/buyback_cart_item_counter.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "util/input_formatters.h"
#include "util/regx.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/formatted_line_edit.h"
#include "widget/purchase/purchase_cart.h"
#include "widget/tiles/cart_item_tile.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace pos {

namespace {

const QColor kBlue(0x21, 0x96, 0xf3);

// A line without a product counts as not serialised.
bool isSerialised(const CartItemModel &line)
{
    return line.product && line.product->enableSerialNumber;
}

} // namespace

BuybackCartItemCounter::BuybackCartItemCounter(CartItemModel line, CartBloc &cartBloc, QWidget *parent)
    : QLineEdit(parent)
    , m_line(std::move(line))
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("buybackCartItemCounter"));
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setFixedWidth(56);
    // tap() also reads this text back as the starting value of the dialog's input.
    setText(CartItemTile::quantityText(m_line.quantity.toDouble()));
}

void BuybackCartItemCounter::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        tap();
}

// True means the dialog may close, not that the cart changed. An empty text and "0" show a notice
// and return true, "2.5" fails toInt and returns false, and "3" puts the line in the cart with
// quantity 3.
bool BuybackCartItemCounter::update(const CartItemModel &line, CartBloc &cartBloc, const QString &text)
{
    if (text.isEmpty()) {
        toast(QStringLiteral("Please provide input"));
        return true;
    }
    bool whole = false;
    const int quantity = text.toInt(&whole);
    // A decimal entry is not a whole quantity: the dialog waits for another.
    if (!whole)
        return false;
    if (quantity <= 0) {
        toast(QStringLiteral("Please provide the quantity greater than zero"));
        return true;
    }
    CartItemModel copy = PurchaseCartView::lineCopy(line, quantity);
    // Other unit types carry the entry as typed (the cart engine refuses them).
    if (line.productUnitType != ProductUnitType::unit)
        copy.quantity = Number(text.toDouble());
    cartBloc.addToCart(copy, CartType::buyback, true);
    return true;
}

void BuybackCartItemCounter::tap()
{
    if (isSerialised(m_line)) {
        toast(QStringLiteral("Add / Remove each IMEI / Serial Number from below !"));
        return;
    }
    // One dialog at a time. The pointer clears itself once the closed dialog is deleted, and the
    // next tap can open a new one.
    if (m_dialog)
        return;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *input = new QLineEdit(text(), body);
    input->setObjectName(QStringLiteral("quantityInput"));
    input->setMinimumWidth(240);
    installFormatter(input, std::make_shared<AllowFilterFormatter>(regx::filterPositiveWholeAndDecimalNumbers()));
    layout->addWidget(input);

    // The dialog and its buttons keep their own copies: the cart view redraws its lines while it is open.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    // Guarded because the input belongs to the dialog and goes with it.
    QPointer<QLineEdit> field(input);
    const CartItemModel line = m_line;
    // A plain pointer keeps `this` out of the button's closure; the cart owner itself must outlive
    // the dialog.
    CartBloc *cartBloc = &m_cartBloc;
    // The buttons are needed to build the dialog they close, so they capture the shared holder,
    // which is filled once the dialog exists.
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>([holder] {
                                         if (*holder)
                                             (*holder)->closeWithoutValue();
                                     }),
                                     std::make_shared<AlertDialogCustomButton>(
                                         QStringLiteral("Update"),
                                         [holder, field, line, cartBloc] {
                                             if (!field)
                                                 return;
                                             if (update(line, *cartBloc, field->text()) && *holder)
                                                 (*holder)->closeWithoutValue();
                                         },
                                         cartActionIcon(CartActionIcon::update), kBlue)};
    // The parent is the window, not this field, so the dialog survives when the cart view drops
    // the field.
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Edit Quantity"), QString(), body, kBlue,
                                         cartActionIcon(CartActionIcon::update, kBlue), {}, false, window());
    dialog->setObjectName(QStringLiteral("editQuantityDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *holder = dialog;
    m_dialog = dialog;
    // open() returns at once, so the focus and selection below apply to the visible dialog and the
    // first key replaces the old quantity.
    dialog->open();
    input->setFocus();
    input->selectAll();
}

} // namespace pos
