#include "util/api/posting.h"

#include "model/cart.h"
#include "util/api/api_core.h"

#include "model/json.h"
#include "util/clock.h"

#include <QCryptographicHash>
#include <QHash>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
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
    // The key of the attempt under way, or of the one whose outcome is still open; empty when the identity's next
    // posting is a new one.
    QString key;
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

// Where the keys of postings whose outcome is open are kept between runs; empty keeps them in memory only.
QString &pendingFile()
{
    static QString fileName;
    return fileName;
}

const QString kPendingGroup = QStringLiteral("pendingPostings");

// How long a key an earlier run left open is taken up for. A run that stopped mid-posting is started again within
// the hour; a key older than a day names a posting nobody is retrying any more (its cart went with that run, its
// cash move was counted since), and a new move with the same figures must not be answered as that old one. A
// backend keeps its keys about as long.
constexpr qint64 kPendingKeptMs = qint64(24) * 60 * 60 * 1000;

// The settings key of an identity: its digest, since an identity holds slashes and any text.
QString pendingEntry(const QString &identity)
{
    return kPendingGroup + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Written before the posting's outcome is given to anyone, so that a restart finds the key of a posting that may be
// booked and sends it again under that key instead of a new one.
void keepPending(const QString &identity, const QString &key)
{
    if (pendingFile().isEmpty())
        return;
    QSettings settings(pendingFile(), QSettings::IniFormat);
    settings.setValue(pendingEntry(identity), QStringList{identity, key, QString::number(Clock::nowMs())});
    settings.sync();
    if (settings.status() != QSettings::NoError)
        posWarning(lcApi).noquote() << "The open posting" << key << "could not be kept in" << pendingFile();
}

void forgetPending(const QString &identity)
{
    if (pendingFile().isEmpty())
        return;
    QSettings settings(pendingFile(), QSettings::IniFormat);
    if (!settings.contains(pendingEntry(identity)))
        return;
    settings.remove(pendingEntry(identity));
    settings.sync();
}

// A key no earlier run can have sent: the identity names the posting, the random part this one attempt of it (the
// same cash move made again tomorrow, or after a restart, is a posting of its own).
QString freshKey(const QString &identity)
{
    const quint64 nonce = QRandomGenerator::system()->generate64();
    return identity + QLatin1Char('/') + QString::number(nonce, 36);
}

// A backend that books by key, refusing other contents under a key it already booked: the first posting stands.
bool isKeyContentsConflict(const ApiResponse &response)
{
    return !response.isSuccess() && response.message.contains(QLatin1String("Idempotency-Key")) &&
           response.message.contains(QLatin1String("different contents"));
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

QString cartPostingIdentity(const CartModel &cart, const QString &flow, const QString &operation)
{
    return cart.terminal + QLatin1Char('/') + QString::number(cart.createdOn) + QLatin1Char('/') + cart.type +
           QLatin1Char('/') + flow + QLatin1Char('/') + operation;
}

bool cartPostingOpen(const CartModel &cart, const QString &flow)
{
    // Every identity made of the cart starts with the same parts, whatever operation follows them.
    const QString prefix = cartPostingIdentity(cart, flow, QString());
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
    , m_refusal(refusal)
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

void keepPendingPostingsIn(const QString &fileName)
{
    pendingFile() = fileName;
    if (fileName.isEmpty())
        return;
    QSettings settings(fileName, QSettings::IniFormat);
    settings.beginGroup(kPendingGroup);
    const qint64 now = Clock::nowMs();
    QStringList stale;
    for (const QString &entry : settings.childKeys()) {
        const QStringList kept = settings.value(entry).toStringList();
        bool timed = false;
        const qint64 sentAt = kept.size() == 3 ? kept.at(2).toLongLong(&timed) : 0;
        if (!timed || kept.at(0).isEmpty() || kept.at(1).isEmpty() || now - sentAt > kPendingKeptMs) {
            // Unreadable, or too old to be a retry: dropped, so that the file doesn't grow with every posting
            // whose outcome was never learnt.
            stale.append(entry);
            continue;
        }
        PostingState &state = postings()[kept.at(0)];
        if (state.inFlight)
            continue;
        // Sent by an earlier run, its outcome never learnt: the next posting of it goes under that key.
        state.key = kept.at(1);
        state.unresolved = true;
    }
    for (const QString &entry : std::as_const(stale)) {
        posInfo(lcApi).noquote() << "Dropped a posting key an earlier run left open:"
                                 << settings.value(entry).toStringList().value(1);
        settings.remove(entry);
    }
    settings.endGroup();
    settings.sync();
}

QString postingKeyFor(const QString &identity)
{
    PostingState &state = postings()[identity];
    if (state.key.isEmpty())
        state.key = freshKey(identity);
    return state.key;
}

void postingFound(const QString &identity)
{
    PostingState &state = postings()[identity];
    if (state.inFlight)
        return;
    state.unresolved = false;
    state.key.clear();
    forgetPending(identity);
}

void postingLetGo(const QString &identity)
{
    // Nothing is learnt by keeping the key: the same as found, but nothing is taken as booked.
    postingFound(identity);
}

bool postingUnresolved(const QString &identity)
{
    const auto it = postings().constFind(identity);
    return it != postings().cend() && it->unresolved;
}

QString earlierPostingStoodText()
{
    return QStringLiteral("The earlier attempt, whose answer was lost, was recorded; this one, with other figures, "
                          "was not. Check the records before posting again.");
}

QCoro::Task<ApiResponse> postExactlyOnce(QString identity, PostingSend send, std::function<void()> answerLost)
{
    if (postings().value(identity).inFlight)
        throw PostingInProgress();
    const QString key = postingKeyFor(identity);
    postings()[identity].inFlight = true;
    // Written ahead: should the application stop before the answer, the next run sends it again under this key.
    keepPending(identity, key);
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
        if (!after.unresolved) {
            // Nothing left the machine: the next try is a posting of its own.
            after.key.clear();
            forgetPending(identity);
        }
        if (lost)
            throw PostingOutcomeUnknown();
        throw;
    } catch (...) {
        PostingState &after = postings()[identity];
        after.inFlight = false;
        if (!after.unresolved) {
            after.key.clear();
            forgetPending(identity);
        }
        throw;
    }
    // The state is looked up again: the table may have grown while the posting was out.
    PostingState &after = postings()[identity];
    after.inFlight = false;
    const bool honoured = honouredKeys().remove(key);
    if (!response.isSuccess()) {
        if (after.unresolved && honoured && isKeyContentsConflict(response)) {
            // Other figures under the key of an attempt whose answer was lost: the backend holds that attempt,
            // booked. It stands, this one was not booked, and the next is a posting of its own.
            response.message = earlierPostingStoodText();
        } else if ((lost || after.unresolved) && !honoured) {
            // A refusal of the repeat (a serial "not available", a stock level) by a backend that doesn't book by key
            // may answer the first send, which was booked: the cashier is told so, and the key stays for the next try.
            after.unresolved = true;
            throw PostingOutcomeUnknown(response.message.isEmpty() ? genericFailureMessage() : response.message);
        }
    }
    // Spent: a success, the earlier attempt that stood, or a refusal by a backend that books by key (or with no
    // answer lost), under which nothing is booked. The identity's next posting (the same cash move made again) is a
    // posting of its own.
    after.unresolved = false;
    after.key.clear();
    forgetPending(identity);
    co_return response;
}

} // namespace pos::api
