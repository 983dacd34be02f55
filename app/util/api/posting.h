#pragma once

// Postings: the calls that book money or stock (a checkout, a settled due, a till's cash move). Each carries the
// identity of its attempt in the Idempotency-Key header, so that a backend answers a repeat with the document it
// stored the first time; and a posting whose answer was lost is sent again under the same key before anything else
// can post it, so the cashier learns whether it was booked instead of booking it twice.

#include "util/api/api_response.h"

#include "model/json_fwd.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

namespace pos {
class CartModel;
}

namespace pos::api {

// While one stands, the writes that the request core starts (synchronously, within its lifetime) carry `key`.
class PostingKeyScope
{
public:
    explicit PostingKeyScope(QString key);
    ~PostingKeyScope();
    PostingKeyScope(const PostingKeyScope &) = delete;
    PostingKeyScope &operator=(const PostingKeyScope &) = delete;

private:
    QString m_previous;
};

// The key of the scope that stands now; empty when none.
QString currentPostingKey();

// The parts of a posting's identity joined: who posts, what, and what it changes ("t1", "settleDue", the invoice,
// the due it settles).
QString postingIdentity(const QStringList &parts);

// What names one posting of one cart: its terminal, when it was started, its flow and the operation posting it.
QString cartPostingIdentity(const CartModel &cart, const QString &operation);

// A short digest of a posting's contents, for an identity made of what it sends (a transfer's items).
QString postingDigest(const Json &contents);

// The same, with what the cart holds now: for the postings a cart makes more than once (a pledge's commission paid,
// then its extension), each named by the cart's state that it posts.
QString cartStateIdentity(const CartModel &cart, const QString &operation);

// The posting was sent, its answer never came, and the repeats that were to find out got no answer either: it may
// or may not be booked. The posting keeps its key, so sending it again can't book it twice.
class PostingOutcomeUnknown : public std::runtime_error
{
public:
    PostingOutcomeUnknown();
    // The repeat was answered with a refusal, which may be the backend's answer to what it booked the first time.
    explicit PostingOutcomeUnknown(const QString &refusal);
};

// Another posting of the same identity is still out (a second press, a screen opened again meanwhile).
class PostingInProgress : public std::runtime_error
{
public:
    PostingInProgress();
};

// "The connection was lost before the backend answered. Checking whether the sale was recorded…"
QString answerLostText();

using PostingSend = std::function<QCoro::Task<ApiResponse>()>;

// Sends a posting of `identity` under its key. When no answer comes (the connection closed or reset, the network
// gone), `answerLost` is called and the same posting is sent again under the same key, a few times, until an answer
// comes: that answer is returned as any other. The key changes only after the backend answered: after a success
// the identity's next posting is a new one, under a new key, and so after a refusal, unless an answer lost before
// under the key is still unaccounted for (the key then stays until a success). Throws PostingOutcomeUnknown when no
// answer could be had or a repeat was refused, PostingInProgress when the identity is already being posted, and
// whatever else `send` throws.
//
// Name the task in a local before awaiting it (a lambda built inside a co_await expression is destroyed twice by
// GCC 12).
QCoro::Task<ApiResponse> postExactlyOnce(QString identity, PostingSend send, std::function<void()> answerLost = {});

// The request core notes a reply that echoed its posting's key: that backend books by key, so a refusal of a repeat
// under it means the first send was not booked either.
void noteKeyHonoured(const QString &key);

// The key the identity's next attempt is sent under (for tests and the log).
QString postingKeyFor(const QString &identity);

} // namespace pos::api
