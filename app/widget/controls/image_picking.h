#pragma once

// A form's picture card: running the screen context's picture picker, previewing the picked file and uploading it
// when the form is saved.

#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <QCoroTask>

#include <optional>

class QWidget;

namespace pos {

// The picker's outcome over `context`: the picked file, or none when the user cancelled or picking failed (the
// error is shown with handleError first); none drops a picture picked before. No outcome when there is no picker.
QCoro::Task<std::optional<std::optional<ImageFile>>> pickImageOver(const ScreenContext *services, QWidget *context);

// The white camera of an empty picture card, `side` pixels square, its lens in the card's `background`.
QPixmap cameraSign(int side, const QColor &background);

// The picked file read from its bytes and scaled to fit `box`; null when the bytes are no picture.
QPixmap pickedPicturePreview(const ImageFile &file, QSize box);

// The address under which the picked file is stored. Throws where there is no context or it has no uploader, and as
// uploadImage does.
QCoro::Task<QString> uploadPickedPicture(const ScreenContext *services, ImageFile file);

} // namespace pos
