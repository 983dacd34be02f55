#pragma once

// What the two dialogs after an accepted checkout share (the cart flows' and the saleback's): the standard
// confirmation dialog with "Cancel" first and the flow's buttons after it, each found by its object name, the
// change line under the message, and the wait for its end through openDialogAndWait. The dialog goes with the
// screen that opened it (a redirect, a log-out, a time-out), so no button acts for a screen that has gone; the cart
// was emptied when the backend accepted the post, so nothing here can post it again.

#include <QColor>
#include <QCoroTask>
#include <QIcon>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace pos {

class CustomAlertDialog;

struct PostCheckoutButton
{
    QString objectName;
    QString label;
    std::function<void()> onTap;
    QColor color;
};

struct PostCheckoutDialogContent
{
    QString objectName;
    QString title;
    QString message;
    // "Change Due: …", or empty for no change line.
    QString changeText;
    QColor color;
    QIcon icon;
    // After "Cancel" (object name "cancel"), left to right.
    std::vector<PostCheckoutButton> buttons;
};

// Builds the dialog over the window of `context` and makes it go with `context`; not shown yet.
CustomAlertDialog *makePostCheckoutDialog(PostCheckoutDialogContent content, QWidget *context);

// Opens the dialog, keeps it in `openSlot` while it is open, and completes once it has closed (its result) or has
// been destroyed with its screen (none).
QCoro::Task<std::optional<int>> showPostCheckoutDialog(CustomAlertDialog *dialog,
                                                       QPointer<CustomAlertDialog> &openSlot);

} // namespace pos
