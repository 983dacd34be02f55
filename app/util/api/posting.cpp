#include "util/api/posting.h"

#include "model/cart.h"
#include "util/api/api_core.h"

#include "model/json.h"

#include <QCryptographicHash>
#include <QHash>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>

#include <QCoroTimer>

#include "util/logging.h"
#include <chrono>

namespace pos::api {

namespace {

QString &scopedKey()
{
    static QString key;
    return key;
}

QSet<QString> &honouredKeys()
{
    static QSet<QString> keys;
    return keys;
}

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
struct PostingState
{
    int attempt = 1;
    bool inFlight = false;
    // An answer under the current key was lost and no success has come since: the first send may be booked, so the
    // key stays whatever is refused meanwhile (a backend that books by key then refuses other contents under it,
    // and books them when nothing was booked).
    bool unresolved = false;
};

namespace {

// Process-wide, as the carts are: a posting outlives the screen that started it.
QHash<QString, PostingState> &postings()
{
    static QHash<QString, PostingState> states;
    return states;
}

// Pauses before the repeats that find out a lost answer's outcome: the first goes at once (a dropped connection
// is mostly back), later ones give a network a moment.
constexpr std::chrono::milliseconds kRepeatPauses[] = {std::chrono::milliseconds(0), std::chrono::milliseconds(500),
                                                       std::chrono::milliseconds(2000)};

// A transport failure after which the posting may have been booked. A call the application refused to send or cut
// off itself, and a connection that could not even be opened, sent nothing: no answer was lost.
bool mayHaveArrived(const ApiTransportError &error)
{
    switch (error.networkError()) {
    case int(QNetworkReply::OperationCanceledError):
    case int(QNetworkReply::ConnectionRefusedError):
    case int(QNetworkReply::HostNotFoundError):
        return false;
    default:
        return true;
    }
}

// Whether the loop that finds out goes on after `error`: an answer lost earlier leaves the outcome open whatever
// the repeat met, except the application closing.
bool worthRepeating(const ApiTransportError &error, bool lost)
{
    if (error.networkError() == int(QNetworkReply::OperationCanceledError))
        return false;
    return lost || mayHaveArrived(error);
}

QCoro::Task<ApiResponse> sendUnder(const QString &key, const PostingSend &send)
{
    QCoro::Task<ApiResponse> task = [&] {
        // The request core reads the key as the call starts, before its first wait.
        const PostingKeyScope scope(key);
        return send();
    }();
    co_return co_await std::move(task);
}

} // namespace

PostingKeyScope::PostingKeyScope(QString key)
    : m_previous(std::exchange(scopedKey(), std::move(key)))
{
}

PostingKeyScope::~PostingKeyScope()
{
    scopedKey() = m_previous;
}

QString currentPostingKey()
{
    return scopedKey();
}

QString postingIdentity(const QStringList &parts)
{
    return parts.join(QLatin1Char('/'));
}

QString cartPostingIdentity(const CartModel &cart, const QString &operation)
{
    return cart.terminal + QLatin1Char('/') + QString::number(cart.createdOn) + QLatin1Char('/') + cart.type +
           QLatin1Char('/') + operation;
}

bool cartPostingOpen(const CartModel &cart)
{
    // Every identity made of the cart starts with the same parts, whatever operation or state follows them.
    const QString prefix = cartPostingIdentity(cart, QString());
    for (auto it = postings().cbegin(); it != postings().cend(); ++it) {
        if ((it->inFlight || it->unresolved) && it.key().startsWith(prefix))
            return true;
    }
    return false;
}

QString postingDigest(const Json &contents)
{
    const QByteArray text = QByteArray::fromStdString(contents.dump(-1, ' ', false, Json::error_handler_t::replace));
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

QString cartStateIdentity(const CartModel &cart, const QString &operation)
{
    return cartPostingIdentity(cart, operation) + QLatin1Char('/') + postingDigest(cart.toJson());
}

PostingOutcomeUnknown::PostingOutcomeUnknown()
    : std::runtime_error("The connection was lost before the backend answered, and it could not be checked whether "
                         "the sale was recorded. Nothing has been posted twice: press Pay again once the network is "
                         "back, and the backend's record of it will be shown.")
{
}

PostingOutcomeUnknown::PostingOutcomeUnknown(const QString &refusal)
    : std::runtime_error(("The connection was lost before the backend answered, and the check was refused: " + refusal +
                          ". The sale may have been recorded: look it up in the sales list before taking the payment "
                          "again.")
                             .toStdString())
{
}

PostingInProgress::PostingInProgress()
    : std::runtime_error("A payment is already being processed. Please wait.")
{
}

QString answerLostText()
{
    return QStringLiteral("The connection was lost before the backend answered. Checking whether the sale was "
                          "recorded…");
}

void noteKeyHonoured(const QString &key)
{
    honouredKeys().insert(key);
}

QString postingKeyFor(const QString &identity)
{
    return identity + QStringLiteral("/attempt-") + QString::number(postings().value(identity).attempt);
}

QCoro::Task<ApiResponse> postExactlyOnce(QString identity, PostingSend send, std::function<void()> answerLost)
{
    PostingState &state = postings()[identity];
    if (state.inFlight)
        throw PostingInProgress();
    state.inFlight = true;
    const QString key = postingKeyFor(identity);
    bool answered = false;
    bool lost = false;
    ApiResponse response;
    try {
        for (qsizetype round = 0; !answered; ++round) {
            try {
                response = co_await sendUnder(key, send);
                answered = true;
            } catch (const ApiTransportError &error) {
                if (!worthRepeating(error, lost) || round >= qsizetype(std::size(kRepeatPauses)))
                    throw;
                posWarning(lcApi).noquote()
                    << "No answer to the posting" << key << "( network error" << error.networkError() << error.what()
                    << "): sending it again under its key";
                lost = true;
                if (round == 0 && answerLost)
                    answerLost();
            }
            if (!answered && kRepeatPauses[round].count() > 0) {
                QTimer pause;
                pause.setSingleShot(true);
                pause.start(kRepeatPauses[round]);
                co_await pause;
            }
        }
    } catch (const ApiTransportError &) {
        PostingState &after = postings()[identity];
        after.inFlight = false;
        after.unresolved = after.unresolved || lost;
        if (lost)
            throw PostingOutcomeUnknown();
        throw;
    } catch (...) {
        postings()[identity].inFlight = false;
        throw;
    }
    // The state is looked up again: the table may have grown while the posting was out. Each answered posting moves
    // its identity on to a new key: after a refusal nothing was stored, after a success the next one is new.
    if (response.isSuccess()) {
        honouredKeys().remove(key);
        // Spent: the identity's next posting (the same cash move made again) is a posting of its own.
        PostingState &after = postings()[identity];
        after.inFlight = false;
        after.unresolved = false;
        ++after.attempt;
    } else if (lost && !honouredKeys().remove(key)) {
        // A refusal of the repeat (a serial "not available", a stock level) by a backend that doesn't book by key may
        // answer the first send, which was booked: the cashier is told so, and the key stays for the next try.
        PostingState &after = postings()[identity];
        after.inFlight = false;
        after.unresolved = true;
        throw PostingOutcomeUnknown(response.message.isEmpty() ? genericFailureMessage() : response.message);
    } else {
        honouredKeys().remove(key);
        PostingState &after = postings()[identity];
        after.inFlight = false;
        // Refused, nothing booked: the next try is a posting of its own, unless an earlier answer under this key
        // is still unaccounted for.
        if (!after.unresolved)
            ++after.attempt;
    }
    co_return response;
}

} // namespace pos::api
