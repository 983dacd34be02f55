#pragma once

#include <QLoggingCategory>

// Logging for files with coroutines: posDebug(lcApi) << ... as qCDebug(lcApi) << ..., and the same for posInfo,
// posWarning and posCritical.
//
// Qt's qCDebug family keeps its gate object in an unnamed namespace of its header. Used inside a coroutine, that object
// becomes a field of the coroutine's frame, a type GCC gives external linkage, and GCC warns (-Wsubobject-linkage)
// for every such use in a file compiled inside a unity batch. The gate below is the same thing under a name of ours.
namespace pos {

template<QtMsgType Level>
struct LogGate
{
    const QLoggingCategory *category = nullptr;
    bool control = false;

    explicit LogGate(const QLoggingCategory &cat)
        : category(&cat)
        , control(cat.isEnabled(Level))
    {
    }
    const char *name() const { return category->categoryName(); }
    explicit operator bool() const { return Q_UNLIKELY(control); }
};

} // namespace pos

#define POS_LOG_COMMON(category, level)                                                                                \
    for (::pos::LogGate<level> pos_log_gate((category)()); pos_log_gate; pos_log_gate.control = false)                 \
    QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC, pos_log_gate.name())

#define posDebug(category, ...) POS_LOG_COMMON(category, QtDebugMsg).debug(__VA_ARGS__)
#define posInfo(category, ...) POS_LOG_COMMON(category, QtInfoMsg).info(__VA_ARGS__)
#define posWarning(category, ...) POS_LOG_COMMON(category, QtWarningMsg).warning(__VA_ARGS__)
#define posCritical(category, ...) POS_LOG_COMMON(category, QtCriticalMsg).critical(__VA_ARGS__)
