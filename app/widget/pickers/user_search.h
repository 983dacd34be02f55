#pragma once

// The users search of the administration area: every text sends its own search, and only the reply to the newest
// text is reported, so a slow reply to an older text never replaces a newer result. The business administrators'
// dialog and the set-up wizard's referral field search with it.

#include "model/user.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace pos {

class UserSearch : public QObject
{
    Q_OBJECT
public:
    explicit UserSearch(QObject *parent = nullptr);

    // The reply's users, a refusal's message, an exception's text: each only for the newest text.
    std::function<void(const UsersModel &users)> onUsers;
    std::function<void(const QString &message)> onRefused;
    std::function<void(const QString &message)> onError;

    // Sends the search for `text` (an empty text lists users without a filter).
    void search(const QString &text);
    // How many searches were sent.
    int sent() const { return m_sent; }
    // Whether a search has been answered since the newest was sent.
    bool settled() const { return m_answered == m_generation; }

private:
    QCoro::Task<void> run(QString text, quint64 generation);

    quint64 m_generation = 0;
    quint64 m_answered = 0;
    int m_sent = 0;
};

} // namespace pos
