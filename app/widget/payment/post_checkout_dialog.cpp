/*
 * Builds the dialog shown after an accepted checkout and waits for its end. The two steps are
 * separate: makePostCheckoutDialog returns a hidden dialog that can still be adjusted, and
 * showPostCheckoutDialog opens it and tracks it in the caller's slot.
 */
#include "widget/payment/post_checkout_dialog.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/dialog_wait.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace pos {

CustomAlertDialog *makePostCheckoutDialog(PostCheckoutDialogContent content, QWidget *context)
{
    // The Cancel button is made before the dialog it closes, so its callback shares a holder that
    // is filled once the dialog exists. The QPointer inside owns nothing and turns null when the
    // dialog goes.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    }));
    for (const PostCheckoutButton &button : content.buttons)
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(button.label, button.onTap, QIcon(), button.color));

    QLabel *change = nullptr;
    if (!content.changeText.isEmpty()) {
        change = new QLabel(content.changeText);
        change->setObjectName(QStringLiteral("changeDue"));
        change->setAlignment(Qt::AlignCenter);
        change->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
    }
    auto *dialog = new CustomAlertDialog(std::move(buttons), content.title, content.message, change, content.color,
                                         content.icon, {}, false, context ? context->window() : nullptr);
    dialog->setObjectName(content.objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->closeWith(context);
    *holder = dialog;
    // The bar's buttons in the order given: "Cancel", then the content's.
    QPushButton *cancel = dialog->findChild<QPushButton *>(QStringLiteral("dialogButton0"));
    if (cancel)
        cancel->setObjectName(QStringLiteral("cancel"));
    // Cancel takes index 0, so the content's first button is "dialogButton1"; hence i + 1.
    for (std::size_t i = 0; i < content.buttons.size(); ++i) {
        if (QPushButton *button = dialog->findChild<QPushButton *>(QStringLiteral("dialogButton%1").arg(i + 1)))
            button->setObjectName(content.buttons[i].objectName);
    }
    return dialog;
}

// `openSlot` is a reference used again after the wait, so it must still exist then.
QCoro::Task<std::optional<int>> showPostCheckoutDialog(CustomAlertDialog *dialog, QPointer<CustomAlertDialog> &openSlot)
{
    QPointer<CustomAlertDialog> shown(dialog);
    openSlot = dialog;
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    // If another dialog took the slot during the wait, it stays there.
    if (openSlot == shown)
        openSlot = nullptr;
    co_return result;
}

} // namespace pos
