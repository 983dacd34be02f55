#pragma once

// The one channel for short feedback. Any code may call toast(); the application root installs the overlay that
// shows the notices (a ToastSink), and tests install a sink that records them.

#include "util/enum/enums.h"

#include <QString>

#include <chrono>

namespace pos {

struct CustomToast
{
    CustomToastType type = CustomToastType::error;
    QString message;
};

class ToastSink
{
public:
    virtual ~ToastSink();
    virtual void showToast(const CustomToast &toast, std::chrono::milliseconds duration) = 0;
};

// The sink that receives every toast from now on (nullptr: toasts only reach the debug log). The caller keeps
// ownership and removes the sink before destroying it.
void setToastSink(ToastSink *sink);
ToastSink *toastSink();

// How long toast() shows a message: 5 s for 11 words or more (words split at single spaces), else `duration`.
int toastDurationSeconds(const QString &message, int duration);

// Shows `message` as a success toast when isSuccess is true, else as an error toast. A message that reports a
// state update on a closed screen is not shown.
void toast(const QString &message, int duration = 3, bool isSuccess = false);

// Shows a ready-made toast for `duration`, with no word count and no filter.
void showCustomToast(const CustomToast &toast, std::chrono::milliseconds duration = std::chrono::seconds(3));

} // namespace pos
