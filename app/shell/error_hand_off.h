#pragma once

// Where errors go that nobody else catches: the toolkit's own critical and fatal messages, and exceptions that end
// a coroutine nobody awaits (such a task would otherwise keep its exception to itself). Both go to crash reporting.

#include <QCoroTask>
#include <QString>

#include <exception>

namespace pos {

// From now on every message of the toolkit, of the libraries it loads and of the application passes through the one
// masking rule of crash reports (scrubCredentials) before it reaches the handler that was there before (the console,
// a log): a token in an address that the toolkit writes out goes masked. Installing again does nothing.
void installLogMasking();
// Puts the earlier handler back.
void uninstallLogMasking();
bool isLogMaskingInstalled();

// From now on the toolkit's critical and fatal messages are sent to crash reporting (with where they came from and
// the stack), then handed to the handler that was there before (which prints them and, for a fatal one, ends the
// process). Installing again does nothing.
void installFrameworkErrorHandler();
// Puts the earlier handler back.
void uninstallFrameworkErrorHandler();
bool isFrameworkErrorHandlerInstalled();

// Writes the exception to the debug log and reports it.
void reportCoroutineError(const std::exception_ptr &error, const QString &what = QString());
// The same, as the error callback of a task's then(): `task.then(onDone, reportContinuationError)`.
void reportContinuationError(const std::exception &error);

// Runs `task` without waiting for it; an exception it ends with is written to the debug log and reported.
QCoro::Task<void> reportingErrors(QCoro::Task<void> task, QString what);
inline void runDetached(QCoro::Task<void> task, QString what = QString())
{
    reportingErrors(std::move(task), std::move(what));
}

} // namespace pos
