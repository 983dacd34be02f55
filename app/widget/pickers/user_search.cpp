/*
 * Runs user searches as coroutines and numbers them, so that a reply is passed on only if no newer
 * search has started.
 */
#include "widget/pickers/user_search.h"

#include "platform/platform_helpers.h"
#include "util/api/terminal_api.h"

#include <QPointer>

#include "model/json.h"

namespace pos {

UserSearch::UserSearch(QObject *parent)
    : QObject(parent)
{
}

void UserSearch::search(const QString &text)
{
    // Searching "a" and then "ab" gives generations 1 and 2; the reply to "a" finds 1 != 2 and is
    // dropped.
    ++m_sent;
    run(text, ++m_generation);
}

QCoro::Task<void> UserSearch::run(QString text, quint64 generation)
{
    QPointer<UserSearch> self(this);
    try {
        const ApiResponse reply = co_await api::getUser(text);
        if (!self || generation != m_generation)
            co_return;
        m_answered = generation;
        if (!reply.isSuccess()) {
            if (onRefused)
                onRefused(reply.message);
            co_return;
        }
        const UsersModel users = UsersModel::fromJson(reply.data.get());
        if (onUsers)
            onUsers(users);
    } catch (const std::exception &error) {
        // An outdated search's failure is dropped too.
        if (!self || generation != m_generation)
            co_return;
        m_answered = generation;
        if (onError)
            onError(errorMessage(error));
    }
}

} // namespace pos
