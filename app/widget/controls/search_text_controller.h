#pragma once

// A screen's search text, shared between the screen that owns it and the listing that follows and sets it: what
// the listing searches for, empty when it shows no search.

#include <QObject>
#include <QString>

namespace pos {

class SearchTextController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString &text);

private:
    QString m_text;
};

} // namespace pos
