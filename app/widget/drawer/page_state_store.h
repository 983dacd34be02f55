#pragma once

// The remembered presentation state of one screen (which expansion tiles are open), kept for as long as the screen
// lives. A screen makes one as its child; the controls below it find it through their parents.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace pos {

class PageStateStore : public QObject
{
    Q_OBJECT
public:
    explicit PageStateStore(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    QVariant read(const QString &key) const { return m_values.value(key); }
    void write(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    bool contains(const QString &key) const { return m_values.contains(key); }

    // The store of the nearest object on the way up from `object` (itself or an ancestor) that has one as a direct
    // child; null when there is none.
    static PageStateStore *of(const QObject *object);

private:
    QHash<QString, QVariant> m_values;
};

} // namespace pos
