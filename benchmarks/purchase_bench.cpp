// The purchase screen's side of one published cart: a 200-line supplier cart (one serial-numbered line in ten) is
// published with one line's quantity changed, and the screen redraws the cart's lines, the totals and the VAT rate
// label; the clock runs until the replaced rows are gone and the window has been laid out and painted (offscreen).

#include "bloc/cart_bloc.h"
#include "bloc/cart_unique_key_generator.h"
#include "screen/purchase/purchase_home_screen.h"
#include "util/toast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include "model/json.h"

#include <benchmark/benchmark.h>

using namespace pos;

namespace {

// Takes the place of the toast display while a benchmark runs and drops whatever it is handed, so
// no toast widget adds to the measured redraw. It lives on the benchmark's stack, which is why the
// sink is reset to null before the function returns.
class SilentToasts : public ToastSink
{
public:
    void showToast(const CustomToast &, std::chrono::milliseconds) override {}
};

Json fixture(const char *name)
{
    QFile file(QStringLiteral(POS_BENCH_DATA_DIR "/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return Json::parse(file.readAll().toStdString());
}

// Clones one product and one batch record per line and overwrites the fields that should differ.
// The line id is generated from the product and the batch, and the cart is keyed by it, so both
// get an `_id` of their own for each n.
CartModel purchaseCart(int lines)
{
    const Json productBase = fixture("products_page.json")["products"][0];
    const Json batchBase = fixture("product_batch.json");
    CartModel cart;
    cart.type = QStringLiteral("Purchase");
    for (int n = 0; n < lines; ++n) {
        Json product = productBase;
        // Appended, not "x" + std::to_string(i): GCC 12 at -O2 takes that insert for an overlapping copy (-Wrestrict).
        product["_id"] = std::string("p").append(std::to_string(n));
        product["name"] = "Handset " + std::to_string(n);
        product["image"] = "";
        const bool serials = n % 10 == 0;
        product["enableSerialNumber"] = serials;
        Json batch = batchBase;
        batch["_id"] = std::string("b").append(std::to_string(n));
        batch["image"] = nullptr;
        batch["costPrice"] = 10 + n;
        // Two VAT rates share the cart: of 200 lines, the 67 whose n divides by 3 carry 5 and the
        // other 133 carry 20.
        batch["vat"] = n % 3 == 0 ? 5 : 20;
        CartItemModel line;
        line.product = ProductModel::fromJson(product);
        line.productBatch = ProductBatchModel::fromJson(batch);
        line.id = CartUniqueKeyGenerator::generate(*line.product, *line.productBatch);
        // A serial-numbered line has quantity 3 to match the three serial numbers given below; the
        // others run from 1 to 4, so n = 7 gets 4.
        line.quantity = Number(serials ? 3.0 : 1.0 + n % 4);
        if (serials)
            line.sn = {QStringLiteral("SN%1a").arg(n), QStringLiteral("SN%1b").arg(n), QStringLiteral("SN%1c").arg(n)};
        line.lineType = CartItemType::sale;
        cart.items.insert(line.id, line);
    }
    return cart;
}

void BM_PurchaseCartRedrawnPerPublishedCart(benchmark::State &state)
{
    SilentToasts toasts;
    setToastSink(&toasts);
    CartBloc cartBloc;
    CartModel cart = purchaseCart(int(state.range(0)));
    // The cart is committed before the screen exists, and the first events run before the loop, so
    // building the initial rows stays out of the timing.
    cartBloc.commitCartUpdate(cart, CartType::purchase);
    ScreenContext context;
    context.cartBloc = &cartBloc;
    StoreModel store;
    store.id = QStringLiteral("s1");
    store.decimal = 2;
    store.currencySymbol = QStringLiteral("£");
    PurchaseHomeScreen screen(store, StaffModel(), TerminalModel(), context);
    screen.resize(1280, 800);
    screen.show();
    QApplication::processEvents();
    const QString key = cart.items.begin()->first;
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CartItemModel line = cart.items.value(key);
        // The quantity cycles through 2, 3, 4, 5, 1, so two successive rounds never publish the
        // same value for this line.
        line.quantity = Number(1.0 + (++round % 5));
        cart.items.insert(key, line);
        cartBloc.commitCartUpdate(cart, CartType::purchase);
        // Widgets released with deleteLater() are not destroyed by a bare processEvents() call
        // outside an event loop, so their deletion is forced here and counted in the round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // repaint() paints at once, where update() would only queue the work and could leave it
        // outside the clock.
        screen.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["lines"] = double(cart.items.size());
    setToastSink(nullptr);
}
BENCHMARK(BM_PurchaseCartRedrawnPerPublishedCart)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication is constructed, since that is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
