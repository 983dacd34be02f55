#pragma once

// Captures the log lines written while it lives, with the debug output of one category switched on: only that
// category's debug lines, or every line of every category (for checks that something is never logged anywhere).
// Only one capture at a time.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace pos::test {

class LogCapture
{
public:
    enum Scope { OnlyThisCategory, EveryLine };

    explicit LogCapture(QByteArray category = "pos.api", Scope scope = OnlyThisCategory)
        : m_category(std::move(category))
        , m_scope(scope)
    {
        s_self = this;
        QLoggingCategory::setFilterRules(QString::fromLatin1(m_category + ".debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    QString all() const { return m_lines.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_self == nullptr)
            return;
        if (s_self->m_scope == OnlyThisCategory &&
            (type != QtDebugMsg || qstrcmp(context.category, s_self->m_category.constData()) != 0))
            return;
        s_self->m_lines.append(message);
    }

    static inline LogCapture *s_self = nullptr;
    QByteArray m_category;
    Scope m_scope;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace pos::test
