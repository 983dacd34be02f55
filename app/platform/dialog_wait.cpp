/*
 * Turns the outcome of an awaited dialog into an optional result, so a dialog destroyed before
 * finishing gives nullopt and not the Rejected its outcome holds by default.
 */
#include "platform/dialog_wait.h"

#include "platform/dialog_closed.h"

namespace pos {

QCoro::Task<std::optional<int>> openDialogAndWait(QDialog *dialog)
{
    const DialogOutcome outcome = co_await DialogClosed(dialog);
    if (outcome.destroyed)
        co_return std::nullopt;
    co_return outcome.result;
}

QCoro::Task<std::optional<int>> waitForShownDialog(QDialog *dialog)
{
    const DialogOutcome outcome = co_await DialogClosed(dialog, false);
    if (outcome.destroyed)
        co_return std::nullopt;
    co_return outcome.result;
}

} // namespace pos
