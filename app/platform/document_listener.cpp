#include "platform/document_listener.h"

#include "platform/document_database.h"

#include <QCoroTask>
#include <QDebug>
#include <QTimer>

#include "model/json.h"

#include <cmath>
#include <optional>

namespace pos {

DocumentSubscription::~DocumentSubscription() = default;
DocumentListener::~DocumentListener() = default;
QueryListener::~QueryListener() = default;

namespace {

// Equal as documents: map keys in any order, types kept apart (1 is not 1.0), NaN equal to NaN so that a field
// holding NaN does not count as a change on every read.
bool sameValue(const Json &a, const Json &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::object: {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !sameValue(it.value(), *other))
                return false;
        }
        return true;
    }
    case Json::value_t::array: {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!sameValue(a[i], b[i]))
                return false;
        }
        return true;
    }
    case Json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    default:
        return a == b;
    }
}

bool sameSnapshot(const DocumentSnapshot &a, const DocumentSnapshot &b)
{
    return a.path() == b.path() && a.exists() == b.exists() && sameValue(a.data(), b.data());
}

bool sameResult(const QList<DocumentSnapshot> &a, const QList<DocumentSnapshot> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameSnapshot(a[i], b[i]))
            return false;
    }
    return true;
}

bool sameResult(const DocumentSnapshot &a, const DocumentSnapshot &b)
{
    return sameSnapshot(a, b);
}

} // namespace

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// One subscription's state: what it reads (a document or a query's result) and what it last reported.
template<typename Result>
struct DocumentPollState
{
    std::function<QCoro::Task<Result>()> read;
    QString what; // for the debug log
    std::function<void(const Result &)> onSnapshot;
    ListenErrorHandler onError;
    bool active = true;
    std::optional<Result> last;
    QString lastError;
    QTimer *timer = nullptr; // owned; deleted later, as it may be firing when the subscription ends

    ~DocumentPollState()
    {
        if (timer)
            timer->deleteLater();
    }
};

namespace {

template<typename Result>
void reportError(DocumentPollState<Result> &state, const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    // A lasting failure (no connection) is reported once, not on every read.
    if (text == state.lastError)
        return;
    state.lastError = text;
    if (state.onError) {
        ListenErrorHandler handler = state.onError;
        try {
            handler(error);
        } catch (const std::exception &e) {
            qDebug() << "Document listener error handler failed:" << e.what();
        }
    } else {
        qDebug().noquote() << "Listening to" << state.what << "failed:" << text;
    }
}

template<typename Result>
QCoro::Task<void> poll(std::shared_ptr<DocumentPollState<Result>> state)
{
    std::optional<Result> snapshot;
    try {
        snapshot = co_await state->read();
    } catch (const std::exception &error) {
        if (state->active)
            reportError(*state, error);
    } catch (...) {
        if (state->active)
            reportError(*state, std::runtime_error("unknown error"));
    }
    if (snapshot && state->active) {
        state->lastError.clear();
        if (!state->last || !sameResult(*state->last, *snapshot)) {
            state->last = snapshot;
            // A copy: the handler may end the subscription, and with it the handler.
            auto handler = state->onSnapshot;
            try {
                handler(*snapshot);
            } catch (const std::exception &e) {
                qDebug().noquote() << "Snapshot handler for" << state->what << "failed:" << e.what();
            } catch (...) {
                qDebug().noquote() << "Snapshot handler for" << state->what << "failed";
            }
        }
    }
    if (state->active && state->timer)
        state->timer->start();
}

template<typename Result>
class PollingSubscription : public DocumentSubscription
{
public:
    explicit PollingSubscription(std::shared_ptr<DocumentPollState<Result>> state)
        : m_state(std::move(state))
    {
    }
    ~PollingSubscription() override { cancel(); }

    void cancel() override
    {
        if (!m_state->active)
            return;
        m_state->active = false;
        m_state->onSnapshot = {};
        m_state->onError = {};
        if (m_state->timer) {
            m_state->timer->stop();
            m_state->timer->deleteLater();
            m_state->timer = nullptr;
        }
    }

    bool isActive() const override { return m_state->active; }

private:
    std::shared_ptr<DocumentPollState<Result>> m_state;
};

template<typename Result>
std::unique_ptr<DocumentSubscription> startPolling(std::shared_ptr<DocumentPollState<Result>> state,
                                                   std::chrono::milliseconds interval)
{
    state->timer = new QTimer;
    state->timer->setSingleShot(true);
    state->timer->setInterval(interval);
    // The next read is timed from the end of the last one, so reads never overlap.
    QObject::connect(state->timer, &QTimer::timeout, state->timer, [weak = std::weak_ptr(state)] {
        if (auto s = weak.lock(); s && s->active)
            poll(s);
    });
    auto subscription = std::make_unique<PollingSubscription<Result>>(state);
    // The first read starts from the event loop, so the caller holds the subscription before any report.
    QTimer::singleShot(0, state->timer, [weak = std::weak_ptr(state)] {
        if (auto s = weak.lock(); s && s->active)
            poll(s);
    });
    return subscription;
}

} // namespace

PollingDocumentListener::PollingDocumentListener(DocumentDatabase &database, std::chrono::milliseconds interval)
    : m_database(database)
    , m_interval(interval)
{
}

std::unique_ptr<DocumentSubscription> PollingDocumentListener::listen(QString path, SnapshotHandler onSnapshot,
                                                                      ListenErrorHandler onError)
{
    auto state = std::make_shared<DocumentPollState<DocumentSnapshot>>();
    DocumentDatabase *database = &m_database;
    state->read = [database, path] { return database->getDocument(path); };
    state->what = path;
    state->onSnapshot = std::move(onSnapshot);
    state->onError = std::move(onError);
    return startPolling(std::move(state), m_interval);
}

PollingQueryListener::PollingQueryListener(DocumentDatabase &database, std::chrono::milliseconds interval)
    : m_database(database)
    , m_interval(interval)
{
}

std::unique_ptr<DocumentSubscription>
PollingQueryListener::listen(const DocumentQuery &query, QuerySnapshotHandler onSnapshot, ListenErrorHandler onError)
{
    auto state = std::make_shared<DocumentPollState<QList<DocumentSnapshot>>>();
    DocumentDatabase *database = &m_database;
    state->read = [database, query] { return database->runQuery(query); };
    state->what = QStringLiteral("the query on ") + query.collection;
    state->onSnapshot = std::move(onSnapshot);
    state->onError = std::move(onError);
    return startPolling(std::move(state), m_interval);
}

} // namespace pos
