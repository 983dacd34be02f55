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

// The parts of a posting's identity joined: who posts, what, and what it changes ("t1", "settleDue", the invoice).
// Never a figure that the posting itself changes (a balance, the till's cash): read again after a lost answer, it
// would name a second posting of the same thing.
QString postingIdentity(const QStringList &parts);

// What names one posting of one cart: its terminal, when it was started and its type (which identify a cart), the
// flow holding it (a walk-in and a customer's sale are both of type Sales, and their carts start together) and the
// operation posting it.
QString cartPostingIdentity(const CartModel &cart, const QString &flow, const QString &operation);

// A short digest of a posting's contents, for an identity made of what it sends (a transfer's items).
QString postingDigest(const Json &contents);

// The posting was sent, its answer never came, and the repeats that were to find out got no answer either: it may
// or may not be booked. The posting keeps its key, so sending it again can't book it twice.
class PostingOutcomeUnknown : public std::runtime_error
{
public:
    PostingOutcomeUnknown();
    // The repeat was answered with a refusal, which may be the backend's answer to what it booked the first time.
    explicit PostingOutcomeUnknown(const QString &refusal);

    // The refusal that answered the repeat; empty when no answer came at all.
    const QString &refusal() const { return m_refusal; }

private:
    QString m_refusal;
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
// under the key is still unaccounted for (the key then stays until a backend that books by key answers). Other
// figures under an open key that such a backend says it holds are answered with earlierPostingStoodText(), and the
// next posting is a new one. Throws PostingOutcomeUnknown when no answer could be had or a repeat was refused by a
// backend that doesn't say it books by key, PostingInProgress when the identity is already being posted, and
// whatever else `send` throws.
//
// Name the task in a local before awaiting it (a lambda built inside a co_await expression is destroyed twice by
// GCC 12).
QCoro::Task<ApiResponse> postExactlyOnce(QString identity, PostingSend send, std::function<void()> answerLost = {});

// The request core notes a reply that echoed its posting's key: that backend books by key, so a refusal of a repeat
// under it means the first send was not booked either.
void noteKeyHonoured(const QString &key);

// Whether a posting of this cart is out now, or went out and its outcome could not be found: the cart must stay as
// it is until that is found out (Pay again sends it under the same key), whatever else resets the carts.
bool cartPostingOpen(const CartModel &cart, const QString &flow);

// The key the identity's next attempt is sent under: the one still open when an earlier attempt's outcome is not
// known, else a new one, which no earlier run can have sent (for tests and the log).
QString postingKeyFor(const QString &identity);

// The document of a posting whose outcome was open was found by other means (looked up in the backend's lists):
// it was booked, and the identity's next posting is a new one.
void postingFound(const QString &identity);

// The outcome of the identity's open attempt can't be found through its key: the backend refused the repeat without
// saying that it books by key, and the lookup found no document, or more than one, that could be it. Holding the
// cart as sent protects nothing there (that backend books a repeat under the key as a new posting), so the cart is
// let go: the cashier, told that it may have been recorded, checks the records and changes or clears it. The
// identity's next posting is a new one.
void postingLetGo(const QString &identity);

// Whether an attempt of the identity was sent and its outcome could not be found.
bool postingUnresolved(const QString &identity);

// Keeps the keys of postings whose outcome is open in this preferences file, and takes up those an earlier run left
// there: a posting sent just before the application stopped goes again under its key, never under a new one. Keys
// left more than a day ago, and entries that can't be read, are dropped from the file instead.
void keepPendingPostingsIn(const QString &fileName);

// What a posting is answered with when it carried other figures under the key of an attempt whose answer was lost,
// and the backend said it holds that attempt.
QString earlierPostingStoodText();

} // namespace pos::api
