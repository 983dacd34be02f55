#pragma once

// The application's picture picker: the "Pick Image" dialog offering the file chooser ("Gallery") and the camera
// capture screen ("Camera").

#include "platform/storage_upload.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace pos {

class CameraService;

// The picked picture, or nothing when cancelled or when picking failed (shown with handleError). `camera` null:
// the process's camera service.
QCoro::Task<std::optional<ImageFile>> pickImage(QWidget *context, CameraService *camera = nullptr);

} // namespace pos
