#pragma once

// Waiting for a dialog opened without blocking, safe against its screen closing under it.

#include <QCoroTask>

#include <optional>

class QDialog;

namespace pos {

// Opens `dialog` window-modal (as open() does) and completes with its result once it finishes, or with none when it
// is destroyed first (its screen closed under it), so the caller is never left waiting.
QCoro::Task<std::optional<int>> openDialogAndWait(QDialog *dialog);
// The same for a dialog its maker has already shown (with its own modality).
QCoro::Task<std::optional<int>> waitForShownDialog(QDialog *dialog);

} // namespace pos
