// A search typed at a big store: the till's product search typed key by key at a brisk typist's pace (80 ms a key)
// against the sandbox holding its --large seed (on a thread of its own, as the backend is another machine), timed
// from the last key to the search's rows on screen. Every key asks for suggestions and the pause after the last one
// asks for the list, so a superseded suggestion read that is not let go shows here as the list's own wait.

#include "bloc/cart_bloc.h"
#include "platform/preferences.h"
#include "sandbox_seed.h"
#include "sandbox_server.h"
#include "sandbox_store.h"
#include "screen/sales/sales_product_listing_section.h"
#include "util/api/product_api.h"
#include "util/toast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "model/json.h"

#include <QCoroNetworkReply>
#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace pos;

namespace {

class QuietToasts : public ToastSink
{
public:
    void showToast(const CustomToast &toast, std::chrono::milliseconds) override
    {
        if (toast.type == CustomToastType::error)
            std::fprintf(stderr, "toast: %s\n", toast.message.toUtf8().constData());
    }
};

// The sandbox on a thread of its own.
class SandboxThread
{
public:
    explicit SandboxThread(sandbox::SandboxOptions options)
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, options] {
                m_server = new sandbox::SandboxServer(options);
                try {
                    QCoro::waitFor(m_server->start());
                    // The demo till set up as its administrator would.
                    Json terminal = *m_server->store().get(QStringLiteral("Terminal"), sandbox::kTerminalId);
                    terminal["setup"] = true;
                    m_server->store().put(QStringLiteral("Terminal"), sandbox::kTerminalId, terminal);
                } catch (const std::exception &error) {
                    m_error = QString::fromUtf8(error.what());
                }
            },
            Qt::BlockingQueuedConnection);
    }
    ~SandboxThread()
    {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    sandbox::SandboxServer &server() { return *m_server; }
    const QString &error() const { return m_error; }

private:
    QThread m_thread;
    struct Anchor : QObject
    {
        explicit Anchor(QThread &thread) { moveToThread(&thread); }
    } m_anchor{m_thread};
    sandbox::SandboxServer *m_server = nullptr;
    QString m_error;
};

sandbox::SandboxServer *server = nullptr;
StoreModel store;
CartBloc *carts = nullptr;

// Types `text` into the till's search field, 80 ms a key, and measures from the last key to the rows of the text.
void BM_TypedSearchToRows(benchmark::State &state, const QString &text)
{
    SearchTextController searchText;
    SalesProductListingSection::Options options;
    options.store = store;
    options.cartType = CartType::sales;
    SalesProductListingSection listing(options, *carts, &searchText, [] { return true; });
    listing.resize(640, 720);
    listing.show();
    QTest::qWait(500);
    for (auto _ : state) {
        listing.searchField()->clear();
        searchText.clear();
        QTest::qWait(700);
        for (const QChar c : text) {
            QTest::keyClicks(listing.searchField(), QString(c));
            QTest::qWait(80);
        }
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        // The rows of the whole text: its page, loaded.
        const auto shown = [&] {
            SalesProductsPage *page = listing.currentProductsPage();
            return searchText.text() == text && page && page->loaded();
        };
        while (!shown() && sinceLastKey.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!shown()) {
            state.SkipWithError("the rows did not come");
            break;
        }
        // The 80 ms after the last key belong to the typing.
        state.SetIterationTime(double(sinceLastKey.nsecsElapsed()) / 1e9 + 0.080);
        state.counters["rows"] = double(listing.currentProductsPage()->products().size());
    }
}

// The backend's share: the search page's own request alone, and one keystroke's suggestions, with nothing else on
// the wire.
void BM_SearchRequestsAlone(benchmark::State &state, const QString &text, bool suggestions)
{
    api::ProductFilter filter;
    filter.productStatus = QStringLiteral("all");
    filter.orderBy = QStringLiteral("itemsSold");
    filter.sortBy = QStringLiteral("desc");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ApiResponse reply = suggestions ? QCoro::waitFor(api::getAutocompleteProduct(text, sandbox::kStoreId))
                                              : QCoro::waitFor(api::getProduct(0, text, sandbox::kStoreId, filter));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!reply.isSuccess()) {
            state.SkipWithError(reply.message.toUtf8().constData());
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QuietToasts toasts;
    setToastSink(&toasts);
    // The staff token goes to the secret store, as the PIN login keeps it, under a name of the benchmark's own: run
    // it in a session bus with a keyring, as tools/run-tests runs the secrets tests.
    QCoreApplication::setApplicationName(QStringLiteral("marvessa-bench-search"));
    QTemporaryDir dir;
    QStandardPaths::setTestModeEnabled(true);
    sandbox::SandboxOptions options;
    options.databaseFile = dir.filePath(QStringLiteral("sandbox.sqlite"));
    options.printerOutputDir = dir.filePath(QStringLiteral("printed"));
    options.large = true;
    QElapsedTimer seeding;
    seeding.start();
    SandboxThread sandboxThread(options);
    if (!sandboxThread.error().isEmpty()) {
        std::fprintf(stderr, "The sandbox did not start: %s\n", sandboxThread.error().toUtf8().constData());
        return 1;
    }
    server = &sandboxThread.server();
    std::printf("The large seed was built and the sandbox started in %lld ms\n", qint64(seeding.elapsed()));
    qputenv("POS_API_BASE_URL", server->apiUrl().toUtf8());

    // A manager logged in to the demo till with the PIN, as the till does.
    const sandbox::DemoStaff &manager = sandbox::demoStaff().first();
    QNetworkAccessManager network;
    QNetworkRequest login(QUrl(server->apiUrl() + QStringLiteral("login/terminal/") + sandbox::kTerminalId));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = network.put(
        login, QByteArray::fromStdString(
                   Json{{"inUseBy", manager.id.toStdString()}, {"password", manager.pin.toStdString()}}.dump()));
    QCoro::waitFor(qCoro(reply).waitForFinished());
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    QString token;
    try {
        token = QString::fromStdString(Json::parse(body.toStdString())["result"]["token"].get<std::string>());
    } catch (const std::exception &) {
        std::fprintf(stderr, "The manager could not log in: %s\n", body.constData());
        return 1;
    }
    try {
        QCoro::waitFor(Preferences().setStaffToken(token));
    } catch (const std::exception &error) {
        // Kept in this process's memory, which is all the run needs.
        std::fprintf(stderr, "The staff token is kept in memory: %s\n", error.what());
    }

    store.id = sandbox::kStoreId;
    store.decimal = 2;
    store.currencySymbol = QStringLiteral("£");
    CartBloc cartBloc;
    QCoro::waitFor(cartBloc.initAllCarts(manager.id, sandbox::kStoreId, sandbox::kTerminalId));
    carts = &cartBloc;

    for (const QString &text : {QStringLiteral("Solace"), QStringLiteral("Vertex Charger")}) {
        benchmark::RegisterBenchmark(("TypedSearchToRows/" + text.toStdString()).c_str(), BM_TypedSearchToRows, text)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    for (const QString &text : {QStringLiteral("Solace"), QStringLiteral("Vertex Charger")}) {
        benchmark::RegisterBenchmark(("SearchListRequestAlone/" + text.toStdString()).c_str(), BM_SearchRequestsAlone,
                                     text, false)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("SuggestionRequestAlone/" + text.toStdString()).c_str(), BM_SearchRequestsAlone,
                                     text, true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    try {
        QCoro::waitFor(Preferences().removeStaffToken());
    } catch (const std::exception &) {
    }
    return 0;
}
