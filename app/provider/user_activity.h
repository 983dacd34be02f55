#pragma once

// The seconds left before an idle terminal session times out. The terminal screens set it when a session starts,
// count it down and act on it.

#include <QObject>

namespace pos {

class UserActivityProvider : public QObject
{
    Q_OBJECT
public:
    explicit UserActivityProvider(QObject *parent = nullptr);

    int remainingSeconds() const { return m_remainingSeconds; }
    // Sets the value; listeners hear of it unless `notifyListener` is false.
    void changeRemainingSeconds(int seconds, bool notifyListener = true);
    // No notification after this.
    void dispose();

signals:
    void changed();

private:
    int m_remainingSeconds = 0;
    bool m_disposed = false;
};

} // namespace pos
