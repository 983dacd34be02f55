/*
 * Words unit counts and opens the notes dialog, which deletes itself once closed.
 */
#include "screen/reconciliation/reconciliation_texts.h"

#include "custom_alert_dialog/custom_alert_dialog.h"

#include <QIcon>
#include <QPointer>

#include <memory>

namespace pos::reconciliation {

QString quantityText(int count)
{
    return QString::number(count) + (count < 2 ? QStringLiteral(" Unit") : QStringLiteral(" Units"));
}

void openNotesDialog(QWidget *over, const QString &text)
{
    // The button's callback is needed to construct the dialog it closes, so it captures a shared
    // holder that is filled afterwards. The QPointer inside turns null when the dialog is deleted,
    // and a later call then does nothing.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons{std::make_shared<CancelAlertDialogButton>(
        [holder] {
            if (*holder)
                (*holder)->closeWithoutValue();
        },
        QStringLiteral("Close"))};
    // A stock-take may be closed without a reason or a note.
    auto *dialog =
        new CustomAlertDialog(std::move(buttons), QStringLiteral("Notes"), text.isEmpty() ? QStringLiteral("-") : text,
                              nullptr, QColor(), QIcon(), {}, false, over);
    dialog->setObjectName(QStringLiteral("notesDialog"));
    *holder = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace pos::reconciliation
