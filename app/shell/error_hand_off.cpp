/*
 * Reports errors that nobody else handles and masks credentials in what is logged. Two Qt message
 * handlers can stand in a chain: one scrubs each message, the other first reports critical and
 * fatal ones, and both then pass the text to the handler they displaced, kept in a file-wide
 * variable. Exceptions from detached coroutines and continuations take another path: a debug line,
 * then a report.
 */
#include "shell/error_hand_off.h"

#include "model/json_value.h"
#include "platform/crash_reporter.h"
#include "platform/platform_helpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include "model/json.h"

#if defined(__GLIBC__)
#include <execinfo.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace pos {

namespace {

QtMessageHandler g_previous = nullptr;
std::atomic<bool> g_installed{false};
// Per thread, so a critical message raised while this thread is reporting is only written out
// instead of starting another report, while other threads still report theirs.
thread_local bool t_reporting = false;
QtMessageHandler g_beforeMasking = nullptr;
std::atomic<bool> g_masking{false};

void writeOut(QtMessageHandler next, QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (next)
        next(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void maskingHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    writeOut(g_beforeMasking, type, context, scrubCredentials(text));
}

Json stackTrace()
{
    Json frames = Json::array();
#if defined(__GLIBC__)
    // At most 48 frames are kept; a deeper stack is cut there. Without glibc the array stays
    // empty.
    void *addresses[48];
    const int count = backtrace(addresses, 48);
    if (char **symbols = backtrace_symbols(addresses, count)) {
        // The first frames are this handler and the toolkit's message plumbing.
        for (int i = 0; i < count; ++i)
            frames.push_back(symbols[i]);
        // backtrace_symbols returns one allocated block holding the pointers and their strings, so
        // a single free releases it all, after the strings were copied into the JSON.
        std::free(symbols);
    }
#endif
    return frames;
}

void sendFrameworkError(QtMsgType type, const QString &text, Json extra)
{
    const QString kind = type == QtFatalMsg ? QStringLiteral("QtFatalMsg") : QStringLiteral("QtCriticalMsg");
    try {
        crashReporter().captureException(kind, text, JsonValue(extra));
    } catch (const std::exception &error) {
        // Never from inside the handler's own reporting.
        std::fprintf(stderr, "crash report failed: %s\n",
                     qPrintable(scrubCredentials(QString::fromUtf8(error.what()))));
    }
}

void frameworkErrorHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !t_reporting) {
        t_reporting = true;
        Json extra = Json::object();
        // Qt leaves these context pointers null when a message carries no source position, and a
        // null pointer can't become a JSON string, hence the empty text.
        extra["category"] = context.category ? context.category : "";
        extra["file"] = context.file ? context.file : "";
        extra["line"] = context.line;
        extra["function"] = context.function ? context.function : "";
        // Taken before any hop to the UI thread, where the stack would show the event loop and not
        // the place that logged.
        extra["stacktrace"] = stackTrace();
        auto *app = QCoreApplication::instance();
        if (app == nullptr || QThread::currentThread() == app->thread()) {
            sendFrameworkError(type, text, std::move(extra));
        } else {
            // The reporter's network access lives on the UI thread.
            QMetaObject::invokeMethod(
                app, [type, text, extra = std::move(extra)] { sendFrameworkError(type, text, extra); },
                Qt::QueuedConnection);
        }
        t_reporting = false;
    }
    // Masked here too: this handler may stand in front of the masking one.
    writeOut(g_previous, type, context, scrubCredentials(text));
}

} // namespace

void installLogMasking()
{
    // exchange sets the flag and tells its old value in one step. Installing twice would record
    // maskingHandler as its own predecessor, and writeOut would then call it without end.
    if (g_masking.exchange(true))
        return;
    g_beforeMasking = qInstallMessageHandler(maskingHandler);
}

void uninstallLogMasking()
{
    if (!g_masking.exchange(false))
        return;
    qInstallMessageHandler(g_beforeMasking);
    g_beforeMasking = nullptr;
}

bool isLogMaskingInstalled()
{
    return g_masking;
}

void installFrameworkErrorHandler()
{
    if (g_installed.exchange(true))
        return;
    g_previous = qInstallMessageHandler(frameworkErrorHandler);
}

void uninstallFrameworkErrorHandler()
{
    if (!g_installed.exchange(false))
        return;
    // Restores the recorded handler whatever is installed by now, so handlers must come off in
    // reverse order; StartUp's destructor removes this one before the masking.
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

bool isFrameworkErrorHandlerInstalled()
{
    return g_installed;
}

void reportCoroutineError(const std::exception_ptr &error, const QString &what)
{
    try {
        // Rethrowing is the way to reach the text inside an exception_ptr. A null one throws
        // nothing, so no line is logged.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // With `what` "sync" and an exception text "timeout" the line reads "sync: timeout".
        qDebug().noquote() << (what.isEmpty() ? QStringLiteral("uncaught error:") : what + QLatin1Char(':'))
                           << scrubCredentials(QString::fromUtf8(e.what()));
    } catch (...) {
        qDebug().noquote() << (what.isEmpty() ? QStringLiteral("uncaught error") : what);
    }
    reportErrorToSentry(error);
}

void reportContinuationError(const std::exception &error)
{
    qDebug().noquote() << "uncaught error in a continuation:" << scrubCredentials(QString::fromUtf8(error.what()));
    reportErrorToSentry(error);
}

// Both parameters are taken by value so that they live in the coroutine's frame after runDetached
// has returned.
QCoro::Task<void> reportingErrors(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportCoroutineError(std::current_exception(), what);
    }
}

} // namespace pos
