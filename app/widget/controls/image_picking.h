#pragma once

// Running the screen context's picture picker for a form's picture card.

#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace pos {

// The picker's outcome over `context`: the picked file, or none when the user cancelled or picking failed (the
// error is shown with handleError first); none drops a picture picked before. No outcome when there is no picker.
QCoro::Task<std::optional<std::optional<ImageFile>>> pickImageOver(const ScreenContext &services, QWidget *context);

} // namespace pos
