// The till's side of one scan: from the scanner's Enter key to the cart line being published, with the backend's
// time left out. A loopback server answers the scan lookup; the clock stops while the request is with it, so the
// figure is the client's work (key handling, request, reading the reply, the cart commit with its offer pass).

#include "bloc/cart_bloc.h"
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

#include "model/json.h"

#include <benchmark/benchmark.h>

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
// a request arrived and when its reply was written.
class ScanServer : public QTcpServer
{
public:
    ScanServer()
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
                    received = clock_.nsecsElapsed();
                    const QByteArray head = buffer->left(end);
                    buffer->clear();
                    const QByteArray body =
                        head.contains("/products/scan/") ? scanReply : QByteArray(R"({"result":[]})");
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->flush();
                    answered = clock_.nsecsElapsed();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QByteArray scanReply;
    qint64 received = 0;
    qint64 answered = 0;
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
    ScanServer server;
    server.scanReply = scanReply();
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
        for (const char c : QByteArrayLiteral("SKU1001"))
            QTest::keyClick(listing.searchField(), c);
        const qint64 enter = clock_.nsecsElapsed();
        QTest::keyClick(listing.searchField(), Qt::Key_Return);
        QElapsedTimer limit;
        limit.start();
        while (published == 0 && limit.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (published == 0) {
            state.SkipWithError("the line was not published");
            break;
        }
        const double client = double((server.received - enter) + (published - server.answered)) / 1e9;
        state.SetIterationTime(client);
    }
    setToastSink(nullptr);
}
BENCHMARK(BM_WedgeScanToCartLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No secret service: the staff token read fails at once, as on a till without one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QApplication app(argc, argv);
    clock_.start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
