// The administration area's two hot paths. One keystroke in the country picker ("united kingdom" typed letter by
// letter, the rows narrowed each time), and one poll of the business list applied: ten loaded pages (150 businesses)
// of which one changed, through the paged live model and the grid of business tiles, the unchanged tiles kept.

#include "platform/document_listener.h"
#include "platform/live_query.h"
#include "screen/business/business_services.h"
#include "screen/business/list_business_screen.h"
#include "util/toast.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/pickers/country_picker_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "model/json.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace pos;

namespace {

constexpr int kBusinesses = 150;

class SilentToasts : public ToastSink
{
public:
    void showToast(const CustomToast &, std::chrono::milliseconds) override {}
};

// The listener a poll would answer through, in process: each subscription gets the documents of its page (after its
// start cursor's document, up to and including its end cursor's, at most `limit`), and poll() delivers the current
// result to every subscription at once. The documents are kept in the query's order (by name).
class InProcessQueryListener : public QueryListener
{
public:
    class Subscription : public DocumentSubscription
    {
    public:
        Subscription(InProcessQueryListener *owner, const DocumentQuery &query, QuerySnapshotHandler handler)
            : owner(owner)
            , limit(query.limit)
            , after(query.startAfter ? query.startAfter->documentPath : QString())
            , until(query.endAt ? query.endAt->documentPath : QString())
            , handler(std::move(handler))
        {
        }
        ~Subscription() override { cancel(); }
        void cancel() override
        {
            if (owner)
                owner->m_subscriptions.removeAll(this);
            owner = nullptr;
        }
        bool isActive() const override { return owner != nullptr; }

        InProcessQueryListener *owner;
        std::optional<int> limit;
        QString after;
        QString until;
        QuerySnapshotHandler handler;
    };

    std::unique_ptr<DocumentSubscription> listen(const DocumentQuery &query, QuerySnapshotHandler onSnapshot,
                                                 ListenErrorHandler) override
    {
        auto subscription = std::make_unique<Subscription>(this, query, std::move(onSnapshot));
        m_subscriptions.append(subscription.get());
        QTimer::singleShot(0, [this, raw = subscription.get()] {
            if (m_subscriptions.contains(raw))
                deliver(raw);
        });
        return subscription;
    }

    void poll()
    {
        for (Subscription *subscription : QList<Subscription *>(m_subscriptions))
            deliver(subscription);
    }

    QList<DocumentSnapshot> documents;

private:
    // Each page its own documents: a page that ignored its cursors would repeat the first one, and the grid would
    // never reach ten pages.
    void deliver(Subscription *subscription)
    {
        const auto indexOf = [this](const QString &path) {
            for (qsizetype i = 0; i < documents.size(); ++i) {
                if (documents[i].path() == path)
                    return i;
            }
            return documents.size();
        };
        const qsizetype from = subscription->after.isEmpty() ? 0 : indexOf(subscription->after) + 1;
        const qsizetype to = subscription->until.isEmpty() ? documents.size() : indexOf(subscription->until) + 1;
        QList<DocumentSnapshot> page =
            documents.mid(from, std::max<qsizetype>(0, std::min(to, documents.size()) - from));
        if (subscription->limit)
            page = page.mid(0, *subscription->limit);
        subscription->handler(page);
    }

    QList<Subscription *> m_subscriptions;
};

Json businessFixture()
{
    QFile file(QStringLiteral(POS_BENCH_DATA_DIR "/business.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The record fixture %s cannot be read\n", qPrintable(file.fileName()));
        std::abort();
    }
    Json business = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!business.is_object()) {
        std::fprintf(stderr, "The record fixture %s is no object\n", qPrintable(file.fileName()));
        std::abort();
    }
    business.erase("_id");
    business["image"] = "";
    return business;
}

DocumentSnapshot businessDocument(int n, const std::string &suffix = {})
{
    static const Json fixture = businessFixture();
    Json data = fixture;
    char name[32];
    std::snprintf(name, sizeof name, "Business %03d", n);
    data["name"] = std::string(name) + suffix;
    return DocumentSnapshot(QStringLiteral("Business/b%1").arg(n, 3, 10, QLatin1Char('0')), JsonValue(data));
}

// Events are handled until `done` holds, for at most 30 s.
void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) {
        std::fprintf(stderr, "The grid did not settle\n");
        std::abort();
    }
}

void BM_CountryPickerKeystroke(benchmark::State &state)
{
    CountryPickerDialog dialog;
    const QString typed = QStringLiteral("united kingdom");
    int keystrokes = 0;
    for (auto _ : state) {
        for (int length = 1; length <= typed.size(); ++length)
            dialog.filter(typed.left(length));
        keystrokes += int(typed.size());
    }
    if (dialog.visibleCount() != 1)
        state.SkipWithError("\"united kingdom\" should leave one row");
    state.counters["per_keystroke"] =
        benchmark::Counter(double(keystrokes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CountryPickerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_BusinessListPollOfTenPages(benchmark::State &state)
{
    InProcessQueryListener listener;
    for (int n = 0; n < kBusinesses; ++n)
        listener.documents.append(businessDocument(n));
    ScreenContext context;
    context.queryListener = &listener;
    ListBusinessScreen screen([](StoreModel) {}, [] {}, BusinessServices{&context, {}});
    screen.resize(1280, 720);
    screen.show();
    PagedLiveGrid *grid = screen.grid();
    auto *scroll = grid->findChild<QScrollArea *>();
    // Ten pages loaded: scrolled to the end until the model has read them all. A page that leaves the grid's
    // "more" cell in view asks for the next one at once, so a wait may find more pages than it scrolled for.
    for (int pages = 1; pages <= 10; ++pages) {
        waitFor([&] { return grid->tiles().size() >= std::min(kBusinesses, pages * 15); });
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    const auto *model = qobject_cast<const PagedLiveQueryModel *>(grid->model());
    waitFor([&] { return model && model->pageCount() >= 10 && grid->tiles().size() == kBusinesses; });

    const int changed = 77;
    const QList<QWidget *> before = grid->tiles();
    bool renamed = false;
    for (auto _ : state) {
        renamed = !renamed;
        listener.documents[changed] = businessDocument(changed, renamed ? " (renamed)" : "");
        listener.poll();
        QApplication::processEvents();
    }
    const QList<QWidget *> after = grid->tiles();
    int kept = 0;
    for (int i = 0; i < after.size(); ++i)
        kept += i != changed && i < before.size() && after[i] == before[i] ? 1 : 0;
    if (after.size() != kBusinesses || kept != kBusinesses - 1)
        state.SkipWithError("the unchanged tiles should be kept");
    // The change itself must show: the changed tile carries the name written last.
    const auto *card = after.size() > changed ? qobject_cast<const BusinessCard *>(after[changed]) : nullptr;
    const QString last = QString::fromStdString(
        businessDocument(changed, renamed ? " (renamed)" : "").data().value("name", std::string()));
    if (!card || card->business().name != last)
        state.SkipWithError("the changed tile should show the name written last");
    state.counters["tiles_kept"] = kept;
}
BENCHMARK(BM_BusinessListPollOfTenPages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentToasts toasts;
    setToastSink(&toasts);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setToastSink(nullptr);
    return 0;
}
