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
                   {"updatedOn", createdOn}};
        m_entries[createdOn] = DocumentSnapshot(QStringLiteral("BusinessUserTimeline/e%1").arg(createdOn), entry);
    }
    void removeOldest() { m_entries.erase(m_entries.begin()); }

    // One poll: every subscription whose result changed hears it.
    void poll()
    {
        const std::set<Subscription *> now = m_subscriptions;
        for (Subscription *subscription : now) {
            if (m_subscriptions.count(subscription) && subscription->active)
                report(*subscription);
        }
    }

private:
    void report(Subscription &subscription)
    {
        const DocumentQuery &query = subscription.query;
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
        if (result == subscription.last && !subscription.last.isEmpty())
            return;
        subscription.last = result;
        subscription.handler(result);
    }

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
    while (list->model()->canFetchMore({})) {
        list->model()->fetchMore({});
        QApplication::processEvents();
    }
    QApplication::processEvents();
    if (list->cards().size() != 1000) {
        state.SkipWithError("the timeline did not load 1,000 entries");
        return;
    }
    for (auto _ : state) {
        timeline.add(++newest);
        timeline.removeOldest();
        timeline.poll();
        QApplication::processEvents();
    }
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
