#pragma once

// The thin calls through which screens reach the platform: errors as toasts and crash reports, the primary colour,
// the tap sound and the picture file picker. Web addresses and telephone numbers: platform/intent.h; picture
// upload: platform/storage_upload.h.

#include "platform/storage_upload.h"

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

class QUrl;
class QWidget;

namespace pos {

// The text handleError shows: a cloud error's own message, else the error's text.
QString errorMessage(const std::exception &error);
QString errorMessage(const std::exception_ptr &error);

// Shows the error's message as an error toast.
void handleError(const std::exception &error);
void handleError(const std::exception_ptr &error);

// Sends the error to the crash-report service as an exception event without stack trace. Never raises.
void reportErrorToSentry(const std::exception &error);
void reportErrorToSentry(const std::exception_ptr &error);
// Sends an info message event whose formatted text is `message` and whose raw message is `tag`. Never raises.
void reportMessageToSentry(const QString &message, const QString &tag);

// 0xFF0D47A1.
QColor getPrimaryColor();

// Plays the tap sound "ontap.wav" from the application's assets, without waiting for it.
void playAsset();
// Plays a sound file with a new player that deletes itself when done; a playback error goes to the debug log.
void playSound(const QUrl &source);
// The address of the tap sound.
QUrl tapSoundUrl();

// The file-open dialog of the picture picker, filtered to "images": the chosen file with its bytes, or nothing
// when cancelled. A file that cannot be read is shown with handleError and gives nothing.
QCoro::Task<std::optional<ImageFile>> pickImageFromFiles(QWidget *context);
// The dialog's name filter.
QString imageFileFilter();

} // namespace pos
