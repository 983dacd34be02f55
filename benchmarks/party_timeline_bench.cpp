// The live timeline of a busy customer: 1,000 entries loaded (67 pages of 15), then one poll in which a new entry
// comes at the top and the oldest leaves. Measured: the poll merged into the paged model by document id and shown
// by the list, the cards of the unchanged entries kept (offscreen widgets). The listener here answers from memory,
// through the same interface the polling and streaming listeners serve, so only the merge is timed.

#include "model/json.h"
#include "platform/document_listener.h"
#include "platform/live_query.h"
#include "route/screen_context.h"
#include "widget/business_user_timeline_card/business_user_timeline_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <set>

using namespace pos;

namespace {

// The entries of one customer, newest first, each with its own createdOn (the query's only ordering).
class MemoryTimeline : public QueryListener
{
public:
    struct Subscription : DocumentSubscription
    {
        MemoryTimeline *owner = nullptr;
        DocumentQuery query;
        QuerySnapshotHandler handler;
        QList<DocumentSnapshot> last;
        bool active = true;
        void cancel() override { active = false; }
        bool isActive() const override { return active; }
        ~Subscription() override { owner->m_subscriptions.erase(this); }
    };

    std::unique_ptr<DocumentSubscription> listen(const DocumentQuery &query, QuerySnapshotHandler onSnapshot,
                                                 ListenErrorHandler) override
    {
        auto subscription = std::make_unique<Subscription>();
        subscription->owner = this;
        subscription->query = query;
        subscription->handler = std::move(onSnapshot);
        m_subscriptions.insert(subscription.get());
        Subscription *raw = subscription.get();
        // As a listener does: the first result comes on a later turn of the event loop.
        QTimer::singleShot(0, [this, raw] {
            if (m_subscriptions.count(raw) && raw->active)
                report(*raw);
        });
        return subscription;
    }

    void add(qint64 createdOn)
    {
        Json entry{{"customer", "cust-1"},
                   {"supplier", nullptr},
                   {"staff", ""},
                   {"terminal", "t1"},
                   {"comment", "Called about the repair " + std::to_string(createdOn)},
                   {"type", "comment"},
                   {"invoiceNumber", 1000 + createdOn % 500},
                   {"invoiceReturnNumber", nullptr},
                   {"image", nullptr},
                   {"deleted", false},
                   {"blocked", false},
                   {"createdOn", createdOn},
                   {"updatedOn", createdOn},
                   {"archive", false},
                   {"draft", false},
                   {"synced", true},
                   {"serverTimestamp", createdOn},
                   {"syncedOn", createdOn},
                   {"store", "s1"},
                   {"business", "b1"},
                   {"job", nullptr},
                   {"invoice", nullptr},
                   {"invoiceReturn", nullptr},
                   {"createdBy", "st1"},
                   {"updatedBy", nullptr},
                   {"jobId", nullptr}};
        m_entries[createdOn] = DocumentSnapshot(QStringLiteral("BusinessUserTimeline/e%1").arg(createdOn), entry);
    }
    void removeOldest() { m_entries.erase(m_entries.begin()); }

    // One poll, read: the results that changed, to be delivered by deliver() (the reading is the listener's
    // work, not the timeline's).
    void read()
    {
        m_due.clear();
        for (Subscription *subscription : m_subscriptions) {
            if (!subscription->active)
                continue;
            QList<DocumentSnapshot> result = resultOf(subscription->query);
            if (result == subscription->last)
                continue;
            subscription->last = result;
            m_due.append({subscription, std::move(result)});
        }
    }
    // Every subscription whose result changed hears it.
    void deliver()
    {
        const auto due = std::move(m_due);
        m_due.clear();
        for (const auto &[subscription, result] : due) {
            if (m_subscriptions.count(subscription))
                subscription->handler(result);
        }
    }

private:
    void report(Subscription &subscription)
    {
        QList<DocumentSnapshot> result = resultOf(subscription.query);
        if (result == subscription.last && !subscription.last.isEmpty())
            return;
        subscription.last = result;
        subscription.handler(result);
    }

    QList<DocumentSnapshot> resultOf(const DocumentQuery &query) const
    {
        QList<DocumentSnapshot> result;
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
            const qint64 at = it->first;
            if (query.startAfter && at >= query.startAfter->values.front().get().get<qint64>())
                continue;
            if (query.endAt && at < query.endAt->values.front().get().get<qint64>())
                break;
            result.append(it->second);
            if (query.limit && result.size() >= *query.limit)
                break;
        }
        return result;
    }

    QList<std::pair<Subscription *, QList<DocumentSnapshot>>> m_due;

    std::map<qint64, DocumentSnapshot> m_entries;
    std::set<Subscription *> m_subscriptions;
};

void pollMerge(benchmark::State &state)
{
    MemoryTimeline timeline;
    qint64 newest = 1'700'000'000'000;
    for (int i = 0; i < 1000; ++i)
        timeline.add(newest - 1000 + i);
    ScreenContext services;
    services.queryListener = &timeline;
    QScrollArea page;
    page.resize(500, 800);
    page.setWidgetResizable(true);
    StoreModel store;
    store.id = QStringLiteral("s1");
    auto *list = new BusinessUserTimelineList(BusinessUserTimelineList::timelineQuery("customer", "cust-1"), store,
                                              std::nullopt, services);
    page.setWidget(list);
    page.show();
    // Every page loaded, as after scrolling to the end.
    for (int turn = 0; turn < 10000 && !list->model()->atEnd(); ++turn) {
        QApplication::processEvents();
        if (list->model()->canFetchMore({}))
            list->model()->fetchMore({});
    }
    QApplication::processEvents();
    if (list->cards().size() != 1000) {
        const std::string why =
            "the timeline did not load 1,000 entries: " + std::to_string(list->model()->rowCount()) + " rows, " +
            std::to_string(list->cards().size()) + " cards " + list->shownComments().value(0).toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    qint64 mergeNs = 0;
    qint64 drawNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        timeline.add(++newest);
        timeline.removeOldest();
        timeline.read();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        timeline.deliver();
        mergeNs += clock.nsecsElapsed();
        clock.restart();
        QApplication::processEvents();
        drawNs += clock.nsecsElapsed();
    }
    state.counters["mergeMs"] = double(mergeNs) / 1e6 / double(state.iterations());
    state.counters["layoutMs"] = double(drawNs) / 1e6 / double(state.iterations());
    state.counters["entries"] = double(list->cards().size());
}
BENCHMARK(pollMerge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
