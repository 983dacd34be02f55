/*
 * Sends short notices to the one installed sink. toast() filters the text and picks type and
 * duration, showCustomToast() takes them ready-made, and both end in deliver(), which moves to the
 * application's thread when called from another.
 */
#include "util/toast.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

namespace pos {

Q_LOGGING_CATEGORY(lcToast, "pos.toast")

namespace {

ToastSink *g_sink = nullptr;

// Hands the toast to the sink on the UI thread.
void deliver(const CustomToast &toast, std::chrono::milliseconds duration)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        // The lambda copies the toast because the caller's may be gone when the event loop runs
        // it. The sink is looked up then, not now.
        QMetaObject::invokeMethod(
            app, [toast, duration] { deliver(toast, duration); }, Qt::QueuedConnection);
        return;
    }
    qCDebug(lcToast).noquote() << enumName(toast.type) << toast.message;
    if (g_sink != nullptr)
        g_sink->showToast(toast, duration);
}

} // namespace

ToastSink::~ToastSink()
{
    // A sink that was already replaced must not remove its successor.
    if (g_sink == this)
        g_sink = nullptr;
}

void setToastSink(ToastSink *sink)
{
    g_sink = sink;
}

ToastSink *toastSink()
{
    return g_sink;
}

int toastDurationSeconds(const QString &message, int duration)
{
    // Two spaces in a row leave an empty part that counts: "a  b" makes three.
    const qsizetype words = message.split(QLatin1Char(' ')).size();
    return words >= 11 ? 5 : duration;
}

void toast(const QString &message, int duration, bool isSuccess)
{
    // The toolkit's report of a state update on a screen that has already gone is noise for the user.
    if (message.contains(QLatin1String("setState() called after dispose"))) {
        qCDebug(lcToast) << "no need to show the message !";
        return;
    }
    const CustomToast content{isSuccess ? CustomToastType::success : CustomToastType::error, message};
    deliver(content, std::chrono::seconds(toastDurationSeconds(message, duration)));
}

void showCustomToast(const CustomToast &toast, std::chrono::milliseconds duration)
{
    deliver(toast, duration);
}

} // namespace pos
