/*
 * Asks for confirmation and then resumes or cancels one paused cart. Both buttons open a dialog
 * that belongs to the window and not to the row, so it survives a reload that removes the button,
 * and their callbacks have to allow for that. Resuming closes the dialog first and runs on copies.
 * Cancelling keeps the dialog open until the server has answered, then closes it and calls the
 * list's refresh.
 */
#include "screen/resume_cart/resume_cart_buttons.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "util/api/checkout_api.h"
#include "util/api/posting.h"
#include "util/toast.h"
#include "widget/tiles/tile_icons.h"

#include <QDebug>

#include "model/json.h"

namespace pos {

namespace {

const QColor kBlue(0xFF2196F3u);
const QColor kRed(0xFFF44336u);

// Owns its copies of the cart and the services, so it can finish after the dialog's callback has
// returned. The result is dropped because confirmResumeCart has already reported any failure.
QCoro::Task<void> runResume(CartModel cart, ResumeCartServices services)
{
    co_await confirmResumeCart(std::move(cart), std::move(services));
}

} // namespace

ResumeCartDataGridButton::ResumeCartDataGridButton(CartModel cart, ResumeCartServices services, QWidget *parent)
    : QPushButton(QStringLiteral("Resume"), parent)
    , m_cart(std::move(cart))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("resumeCartButton"));
    setIcon(tileIcon(TileIcon::cartCheckout, getPrimaryColor()));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &ResumeCartDataGridButton::askToResume);
}

void ResumeCartDataGridButton::askToResume()
{
    // A second click while the question is open does nothing, so one button has one dialog at a
    // time.
    if (m_dialog)
        return;
    // The callbacks are made before the dialog they close. They share this holder, which is filled
    // once the dialog exists and turns null when it is deleted.
    auto dialogHolder = std::make_shared<QPointer<CustomAlertDialog>>();
    // The callbacks capture copies and not the button, which a reload may delete while the dialog
    // is open.
    const CartModel cart = m_cart;
    const ResumeCartServices services = m_services;
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>(
        [dialogHolder, cart] {
            // The id only: the cart holds the customer's details, and this log is on in a release build.
            qDebug().noquote() << QStringLiteral("Cart not resumed: ") + cart.id;
            if (*dialogHolder)
                (*dialogHolder)->closeWithoutValue();
        },
        QStringLiteral("No")));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Yes, Resume"),
        [dialogHolder, cart, services] {
            if (*dialogHolder)
                (*dialogHolder)->closeWithoutValue();
            // Runs on its own: the row and its button may go away while the server answers.
            runResume(cart, services);
        },
        tileIcon(TileIcon::cartCheckout, Qt::white), getPrimaryColor()));
    auto *dialog =
        new CustomAlertDialog(std::move(buttons), QStringLiteral("Resume cart"),
                              QStringLiteral("Are you sure you want to resume this cart ?"), nullptr, kBlue,
                              tileIcon(TileIcon::cartCheckout, Qt::white), {}, /*hideCloseButton=*/true, window());
    dialog->setObjectName(QStringLiteral("resumeCartDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *dialogHolder = dialog;
    m_dialog = dialog;
    // Answered: the button may ask again, even before the closed dialog is deleted.
    connect(dialog, &QDialog::finished, this, [this] { m_dialog = nullptr; });
    // Returns at once; the answer arrives through the button callbacks.
    dialog->open();
}

CancelResumeCartButton::CancelResumeCartButton(CartModel cart, std::function<void()> refresh, QWidget *parent)
    : QPushButton(QStringLiteral("Cancel"), parent)
    , m_cart(std::move(cart))
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("cancelResumeCartButton"));
    setIcon(tileIcon(TileIcon::deleteOutline, kRed));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &CancelResumeCartButton::askToCancel);
}

// Unlike the resume dialog, this one stays open after "Yes, Cancel": cancelCart closes it on
// success and leaves it for another try on failure.
void CancelResumeCartButton::askToCancel()
{
    if (m_dialog)
        return;
    // The dialog may outlive the button, so its callback has to check for the button before using
    // it.
    QPointer<CancelResumeCartButton> self(this);
    auto dialogHolder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>(
        [dialogHolder] {
            if (*dialogHolder)
                (*dialogHolder)->closeWithoutValue();
        },
        QStringLiteral("No")));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Yes, Cancel"),
        [self, dialogHolder] {
            if (!self) {
                // The row went away with a reload: nothing left to cancel from here.
                if (*dialogHolder)
                    (*dialogHolder)->closeWithoutValue();
                return;
            }
            // A second click while the request runs must not start another one.
            if (!self->m_busy)
                self->cancelCart();
        },
        tileIcon(TileIcon::deleteForever, Qt::white), kRed));
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Cancel cart"),
                                         QStringLiteral("Are you sure you want to cancel this cart ?"), nullptr, kRed,
                                         tileIcon(TileIcon::deleteOutline, Qt::white), {},
                                         /*hideCloseButton=*/true, window());
    dialog->setObjectName(QStringLiteral("cancelCartDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *dialogHolder = dialog;
    m_dialog = dialog;
    // A finished dialog is forgotten even if a request is still running, which is why setBusy and
    // cancelCart test the pointer again.
    connect(dialog, &QDialog::finished, this, [this] { m_dialog = nullptr; });
    dialog->open();
}

// The flag is set even when no dialog is left, as it also guards against a second request. The
// dialog's buttons are looked up by object name; if a name isn't found, that button keeps its
// look.
void CancelResumeCartButton::setBusy(bool busy)
{
    m_busy = busy;
    if (!m_dialog)
        return;
    if (auto *confirm = m_dialog->findChild<QPushButton *>(QStringLiteral("dialogButton1")))
        confirm->setText(busy ? QStringLiteral("Cancelling...") : QStringLiteral("Yes, Cancel"));
    // While the request runs, "No" would suggest that the cancel could still be taken back.
    if (auto *no = m_dialog->findChild<QPushButton *>(QStringLiteral("dialogButton0")))
        no->setEnabled(!busy);
}

// Marks the button busy, sends the request and waits. From then on the button may be gone, so
// members are read only after the self check.
QCoro::Task<void> CancelResumeCartButton::cancelCart()
{
    QPointer<CancelResumeCartButton> self(this);
    setBusy(true);
    // The cart and the refresh callback are kept in the coroutine: a reload may delete the button
    // and its members while they are still needed.
    const CartModel cart = m_cart;
    const std::function<void()> refresh = m_refresh;
    try {
        // Cancelling is the same server call under the same identity as in confirmResumeCart. The
        // difference is that the cart isn't loaded into a flow afterwards.
        QCoro::Task<ApiResponse> cancelling = api::postExactlyOnce(
            api::postingIdentity({QStringLiteral("resumeCart"), cart.id}), [&cart] { return api::putResumeCart(cart); },
            [] { toast(api::answerLostText()); });
        const ApiResponse reply = co_await std::move(cancelling);
        // With the button gone there is no dialog state to restore and no member that may be read.
        if (!self)
            co_return;
        // Comes before the reply is judged, so that a refusal leaves "No" and "Yes, Cancel" usable
        // again.
        setBusy(false);
        if (!reply.isSuccess()) {
            // The cart is still paused on the server: keep the question open.
            toast(reply.message);
            co_return;
        }
        if (m_dialog)
            m_dialog->closeWithoutValue();
        // Comes last, because reloading the list may delete this button; no member is used after
        // it.
        if (refresh)
            refresh();
    } catch (const std::exception &error) {
        // The error may arrive after the wait, when the button no longer exists; it is reported
        // either way.
        if (self)
            self->setBusy(false);
        handleError(error);
    }
}

} // namespace pos
