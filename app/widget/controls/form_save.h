#pragma once

// The last step of a create or edit page's save: the request's outcome as a toast, and the page closed with true.

#include "util/api/api_response.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace pos {

// Awaits `request`, sent by `page`. Success shows `successText` even when the page has gone meanwhile (the record
// exists, and without a word the user would make it again) and closes the page, while shown, with true; a failure
// shows the reply's message and an error is handled as any other. `setBusy(false)` runs unless the page closed or
// went. Completes with whether the request succeeded.
QCoro::Task<bool> finishFormSave(QWidget *page, QCoro::Task<ApiResponse> request, QString successText,
                                 std::function<void(bool)> setBusy);

} // namespace pos
