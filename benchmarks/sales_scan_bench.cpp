// The till's side of one scan: from the scanner's Enter key to the cart line being published, with the backend's
// time left out. A loopback server on a thread of its own answers the scan lookup (and the listing's own requests,
// which then cost the till nothing of the backend's work); the clock stops while the lookup is with it, so the
// figure is the client's work (key handling, requests, reading the reply, the cart commit with its offer pass).

#include "bloc/cart_bloc.h"
#include "platform/preferences.h"
#include "screen/sales/sales_product_listing_section.h"
#include "util/toast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include "model/json.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>

using namespace pos;

namespace {

QElapsedTimer clock_;

class SilentToasts : public ToastSink
{
public:
    void showToast(const CustomToast &toast, std::chrono::milliseconds) override
    {
        if (toast.type == CustomToastType::error)
            qInfo().noquote() << "toast:" << toast.message;
    }
};

// Answers every request on loopback: the scan lookup with a batch code, anything else with an empty list. Notes when
// the scan lookup arrived and when its reply was written.
class ScanServer : public QTcpServer
{
public:
    explicit ScanServer(QByteArray reply)
        : scanReply(std::move(reply))
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const qint64 arrived = clock_.nsecsElapsed();
                    const QByteArray head = buffer->left(end);
                    buffer->clear();
                    // The listing's own requests after each cart change are answered too, but only the scan
                    // lookup's times count.
                    const bool isScan = head.contains("/products/scan/");
                    const QByteArray body = isScan ? scanReply : QByteArray(R"({"result":[]})");
                    // The reply counts as sent when its writing starts: what the till does with it is the till's.
                    if (isScan)
                        answered = clock_.nsecsElapsed();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->flush();
                    if (isScan) {
                        received = arrived;
                        ++answers;
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    const QByteArray scanReply;
    std::atomic<qint64> received = 0;
    std::atomic<qint64> answered = 0;
    std::atomic<int> answers = 0;
};

// The server on its own thread, as the backend is another machine.
class ServerThread
{
public:
    explicit ServerThread(QByteArray reply)
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor, [this, reply] { m_server = new ScanServer(reply); }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ScanServer &server() { return *m_server; }

private:
    QThread m_thread;
    // Lives on the server's thread: what runs there is queued to it.
    struct Anchor : QObject
    {
        explicit Anchor(QThread &thread) { moveToThread(&thread); }
    } m_anchor{m_thread};
    ScanServer *m_server = nullptr;
};

// A batch code of a stocked product, grown from the record fixtures of the tests.
QByteArray scanReply()
{
    const auto load = [](const char *name) {
        QFile file(QStringLiteral(POS_BENCH_DATA_DIR "/") + QString::fromLatin1(name));
        file.open(QIODevice::ReadOnly);
        return Json::parse(file.readAll().toStdString());
    };
    Json product = load("products_page.json")["products"][0];
    product["_id"] = "p1";
    product["enableSerialNumber"] = false;
    product["discountActive"] = false;
    product["remainingStock"] = 1000000;
    product["remainingBatches"] = Json::array({"b1"});
    Json batch = load("product_batch.json");
    batch["_id"] = "b1";
    batch["product"] = "p1";
    batch["availableStock"] = 1000000;
    Json result = {{"barcode", "SKU1001"}, {"resultType", "SKU"}, {"product", product}, {"productBatch", batch}};
    return QByteArray::fromStdString(Json({{"result", result}}).dump());
}

void BM_WedgeScanToCartLine(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    ServerThread serverThread(scanReply());
    ScanServer &server = serverThread.server();
    qputenv("POS_API_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(server.serverPort()) + "/");

    CartBloc cartBloc;
    bool started = false;
    [&]() -> QCoro::Task<void> {
        co_await cartBloc.initAllCarts(QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("t1"));
        started = true;
    }();
    while (!started)
        QApplication::processEvents(QEventLoop::AllEvents, 5);

    StoreModel store;
    store.id = QStringLiteral("s1");
    store.decimal = 2;
    SearchTextController searchText;
    SalesProductListingSection::Options options;
    options.store = store;
    options.cartType = CartType::sales;
    SalesProductListingSection listing(options, cartBloc, &searchText, [] { return true; });
    listing.resize(640, 720);
    listing.show();
    QApplication::processEvents();

    qint64 published = 0;
    StreamSubscription subscription = cartBloc.salesCart().subscribe(&listing, [&](const CartModel &cart) {
        if (!cart.items.isEmpty())
            published = clock_.nsecsElapsed();
    });

    for (auto _ : state) {
        cartBloc.clearSalesCartWithoutCustomerDrop(cartBloc.currentCart(CartType::sales), StaffModel(), store,
                                                   TerminalModel());
        published = 0;
        const int answersBefore = server.answers;
        for (const char c : QByteArrayLiteral("SKU1001"))
            QTest::keyClick(listing.searchField(), c);
        const qint64 enter = clock_.nsecsElapsed();
        QTest::keyClick(listing.searchField(), Qt::Key_Return);
        QElapsedTimer limit;
        limit.start();
        while ((published == 0 || server.answers == answersBefore) && limit.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (published == 0) {
            state.SkipWithError("the line was not published");
            break;
        }
        const double client = double((server.received - enter) + (published - server.answered)) / 1e9;
        state.SetIterationTime(client);
        // The listing asks for its lists again after each change: those requests end before the next scan, as
        // they do between two customers' scans at a till.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 60)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    setToastSink(nullptr);
}
BENCHMARK(BM_WedgeScanToCartLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

// Runs `task` to its end on the event loop.
template<typename T>
T finish(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
    }();
    while (!result && !failure)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (failure)
        std::rethrow_exception(failure);
    return *result;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QApplication app(argc, argv);
    // The staff token in the secret store, as the PIN login keeps it, under a name of the benchmark's own. Run it in
    // a session bus with a keyring (as tools/run-tests runs the secrets tests) for a logged-in till's figure;
    // without a secret service every request's read of the token fails instead.
    QCoreApplication::setApplicationName(QStringLiteral("marvessa-bench"));
    bool stored = false;
    try {
        finish([]() -> QCoro::Task<bool> {
            co_await Preferences().setStaffToken(QStringLiteral("bench-staff-token"));
            co_return true;
        }());
        stored = true;
    } catch (const std::exception &error) {
        qInfo().noquote() << "No staff token in a secret store:" << error.what();
    }
    clock_.start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (stored) {
        try {
            finish([]() -> QCoro::Task<bool> {
                co_await Preferences().removeStaffToken();
                co_return true;
            }());
        } catch (const std::exception &) {
        }
    }
    return 0;
}
