/*
 * Builds the strip of buttons for one product and runs what they start: opening the batch
 * selector, troubleshooting stock, editing and deleting. The product's stock flag and the presence
 * of a terminal decide in the constructor which buttons exist. Troubleshoot and delete first pass
 * through a shared confirmation dialog, whose confirm button calls back into a coroutine that
 * awaits the backend; update awaits the edit screen instead. Each coroutine guards against the
 * widget disappearing while it waits, and calls the caller's refresh function only after success.
 */
#include "screen/product/action_buttons.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/product/edit_product_screen.h"
#include "util/api/product_api.h"
#include "util/toast.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"
#include "widget/controls/page_top_bar.h"
#include "widget/drawn_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Each colour is used twice, for the button's icon and for the confirmation dialog it opens, so
// the two match.
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kRed(0xF4, 0x43, 0x36);

// The row's icons, drawn in their colours.
QIcon printIcon(const QColor &colour)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawRect(QRectF(7, 3, 10, 5));
            painter->drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
            // The lower sheet starts at y 14 while the body runs from 8 to 17, so the two outlines
            // overlap by 3 units.
            painter->drawRect(QRectF(7, 14, 10, 7));
        },
        colour, DesignBoxFit::centredSquare);
}

QIcon troubleshootIcon(const QColor &colour)
{
    // A wrench.
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawLine(QPointF(4, 20), QPointF(13, 11));
            // QPainter counts angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. Starting at -45 and sweeping 270 degrees ends at 225, which leaves a 90
            // degree gap at the bottom of the circle.
            painter->drawArc(QRectF(11, 3, 10, 10), -45 * 16, 270 * 16);
        },
        colour, DesignBoxFit::centredSquare);
}

QIcon editIcon(const QColor &colour)
{
    // A pencil.
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawPolygon(
                QPolygonF({QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
            // Both ends lie on the long edges of the outline: x + y is 20 along one edge, as for
            // (14, 6), and 28 along the other, as for (18, 10). Moving the outline means moving
            // this line with it.
            painter->drawLine(QPointF(14, 6), QPointF(18, 10));
        },
        colour, DesignBoxFit::centredSquare);
}

QIcon deleteIcon(const QColor &colour)
{
    // A bin.
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawLine(QPointF(4, 6), QPointF(20, 6));
            painter->drawLine(QPointF(9, 6), QPointF(10, 3));
            painter->drawLine(QPointF(10, 3), QPointF(14, 3));
            painter->drawLine(QPointF(14, 3), QPointF(15, 6));
            // A polyline is not closed, so the top of the body stays open and the lid line at y 6
            // covers it.
            painter->drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
            painter->drawLine(QPointF(10, 10), QPointF(10, 17));
            painter->drawLine(QPointF(14, 10), QPointF(14, 17));
        },
        colour, DesignBoxFit::centredSquare);
}

// The parent owns the button, but the caller still has to connect it and add it to a layout.
QToolButton *iconButton(const QString &objectName, const QIcon &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Takes its own copies of the product, store, terminal and staff, so later changes elsewhere do
// not show here. The services are kept by address and used on later clicks, so they must outlive
// the widget. The body has to read the members, because the parameters have already been moved
// from.
ActionButtons::ActionButtons(ProductModel product, StoreModel store, std::optional<TerminalModel> terminal,
                             std::function<void()> refresh, QString searchText, std::optional<StaffModel> staff,
                             const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_product(std::move(product))
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_refresh(std::move(refresh))
    , m_searchText(std::move(searchText))
    , m_staff(std::move(staff))
    , m_services(&services)
{
    setObjectName(QStringLiteral("ActionButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    if (m_product.enableStock) {
        m_viewEdit = new QPushButton(printIcon(getPrimaryColor()), QStringLiteral("View/Edit"), this);
        m_viewEdit->setObjectName(QStringLiteral("viewEdit"));
        m_viewEdit->setFlat(true);
        connect(m_viewEdit, &QPushButton::clicked, this, &ActionButtons::viewEdit);
        row->addWidget(m_viewEdit);
        m_troubleshoot =
            iconButton(QStringLiteral("troubleshoot"), troubleshootIcon(kBlue), QStringLiteral("Troubleshoot"), this);
        connect(m_troubleshoot, &QToolButton::clicked, this, &ActionButtons::confirmTroubleshoot);
    } else {
        auto *disabled = new QLabel(QStringLiteral("Stock Disabled"), this);
        disabled->setObjectName(QStringLiteral("stockDisabled"));
        row->addWidget(disabled);
    }
    if (m_troubleshoot)
        row->addWidget(m_troubleshoot);
    // Editing and deleting are for the administration panel only.
    if (!m_terminal) {
        m_update = iconButton(QStringLiteral("update"), editIcon(getPrimaryColor()), QStringLiteral("Update"), this);
        // The lambda discards the task that update returns; a QCoro task starts at once and runs
        // on without its handle.
        connect(m_update, &QToolButton::clicked, this, [this] { update(); });
        row->addWidget(m_update);
        m_delete = iconButton(QStringLiteral("delete"), deleteIcon(kRed), QStringLiteral("Delete"), this);
        connect(m_delete, &QToolButton::clicked, this, &ActionButtons::confirmDelete);
        row->addWidget(m_delete);
    }
}

CustomAlertDialog *ActionButtons::dialog() const
{
    return m_dialog;
}

// Keeps the search text only when it begins with the store's barcodeSuffix, ignoring case, and
// returns it in upper case. With "ab" stored, "Ab12" gives "AB12" and "12ab" gives an empty
// string. An empty barcodeSuffix lets every text through.
QString ActionButtons::initialSearchText(const QString &searchText, const StoreModel &store)
{
    const QString upper = searchText.toUpper();
    return upper.startsWith(store.barcodeSuffix.toUpper()) ? upper : QString();
}

// The screen's result is not awaited, so closing it does not trigger the refresh function from
// here.
void ActionButtons::viewEdit()
{
    Navigator::openScreen(this, new BatchSelectorAlertDialogForPrintBarcode(*m_services, m_product, m_store, m_terminal,
                                                                            initialSearchText(m_searchText, m_store),
                                                                            m_staff));
}

// Shared by troubleshoot and delete. The action is a pointer to a method returning void, called
// when the confirm button is pressed. Closing the dialog after confirming is left to the action:
// fixStock does it before its request, deleteProduct after the reply.
void ActionButtons::openConfirmation(const QString &title, const QString &message, const QString &actionLabel,
                                     const QIcon &icon, const QColor &colour, void (ActionButtons::*action)())
{
    // The button callbacks are stored in the dialog and run later, so they hold a guarded pointer
    // and do nothing once this widget is gone.
    QPointer<ActionButtons> self(this);
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([self] {
            if (self && self->m_dialog)
                self->m_dialog->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(
            actionLabel,
            [self, action] {
                if (self)
                    (self.data()->*action)();
            },
            icon, colour),
    };
    // Modal, and not closed by a click outside.
    m_dialog = new CustomAlertDialog(buttons, title, message, nullptr, colour, icon, {}, false, this);
    // The dialog deletes itself on closing, so each confirmation builds a new one.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

void ActionButtons::confirmTroubleshoot()
{
    openConfirmation(QStringLiteral("Troubleshoot ") + m_product.name + QStringLiteral(" ?"),
                     QStringLiteral("Please confirm to troubleshoot stock issues on product selected !"),
                     QStringLiteral("Fix Stock"), troubleshootIcon(kBlue), kBlue, &ActionButtons::startFixStock);
}

// Gives the coroutine the void signature that openConfirmation expects; the discarded task keeps
// running.
void ActionButtons::startFixStock()
{
    fixStock();
}

void ActionButtons::startDelete()
{
    deleteProduct();
}

QCoro::Task<void> ActionButtons::fixStock()
{
    QPointer<ActionButtons> self(this);
    if (m_dialog)
        m_dialog->closeWithoutValue();
    toast(QStringLiteral("Product Troubleshoot Initiated !"), 3, true);
    // Copied into the coroutine's frame, so the function being called stays alive even if calling
    // it destroys this widget and its members.
    const std::function<void()> refresh = m_refresh;
    try {
        // The id is read before the coroutine suspends. After this point members may be touched
        // only once self has been checked.
        const ApiResponse reply = co_await api::troubleShootProduct(m_product.id);
        if (reply.isSuccess()) {
            toast(QStringLiteral("Troubleshoot completed !"), 3, true);
            // Buttons that went meanwhile went with their grid: nothing is left to reload.
            if (self && refresh)
                refresh();
        } else {
            toast(reply.message);
        }
    } catch (const std::exception &error) {
        // Reports a failed request, and also a standard exception thrown by the refresh function,
        // since that call is inside the try block.
        toast(errorMessage(error));
    }
}

QCoro::Task<void> ActionButtons::update()
{
    QPointer<ActionButtons> self(this);
    const std::function<void()> refresh = m_refresh;
    // Waits until the edit screen delivers its result. An invalid QVariant converts to false, so a
    // screen that returns no value causes no reload.
    const QVariant saved = co_await Navigator::openScreen(this, new EditProductScreen(m_store, m_product, *m_services));
    // Only a saved edit reloads the grid.
    if (self && saved.toBool() && refresh)
        refresh();
}

void ActionButtons::confirmDelete()
{
    m_deleting = false;
    openConfirmation(QStringLiteral("Delete Product"), QStringLiteral("Are you sure you want to delete this product ?"),
                     QStringLiteral("Delete"), deleteIcon(kRed), kRed, &ActionButtons::startDelete);
}

QCoro::Task<void> ActionButtons::deleteProduct()
{
    // One deletion at a time from the open dialog.
    if (m_deleting) {
        toast(QStringLiteral("Please wait ..."));
        co_return;
    }
    QPointer<ActionButtons> self(this);
    // The user can cancel during the request, which deletes the dialog. The guarded pointer then
    // turns null and the later close is skipped, while the deletion itself carries on.
    QPointer<CustomAlertDialog> dialog = m_dialog;
    const std::function<void()> refresh = m_refresh;
    // Set before the first suspension, so a second press of the confirm button during the request
    // meets the check above and only shows the wait message.
    m_deleting = true;
    try {
        const ApiResponse reply = co_await api::deleteProduct(m_product.id);
        if (reply.isSuccess()) {
            toast(QStringLiteral("Product Deleted Successfully"), 3, true);
            if (self && refresh)
                refresh();
        } else {
            toast(reply.message);
        }
        // Either way the dialog closes; the row stays when the backend refused.
        if (dialog)
            dialog->closeWithoutValue();
    } catch (const std::exception &error) {
        // The dialog stays open.
        toast(errorMessage(error));
    }
    // Checked afresh because the refresh call above may have destroyed this widget. Clearing the
    // flag after an exception too lets the user try again from the dialog that is still open.
    if (self)
        m_deleting = false;
}

} // namespace pos
