// The cart path of every scan on the sales till: one line added to a full sales cart, with the automatic offers of
// the store evaluated again on the commit, and the offer pass on its own.

#include "bloc/cart_bloc.h"
#include "bloc/cart_unique_key_generator.h"
#include "util/clock.h"
#include "util/toast.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

using namespace pos;

namespace {

constexpr qint64 kNow = 1'700'000'000'000;
constexpr int kLines = 200;
constexpr int kOffers = 50;

class SilentToasts : public ToastSink
{
public:
    void showToast(const CustomToast &, std::chrono::milliseconds) override {}
};

ProductModel productAt(int i)
{
    ProductModel product;
    product.id = QStringLiteral("product-%1").arg(i);
    product.name = QStringLiteral("PRODUCT %1").arg(i);
    product.price = 10 + i % 17;
    product.condition = i % 3 == 0 ? QStringLiteral("used") : QStringLiteral("new");
    product.categories = {QStringLiteral("category-%1").arg(i % 10)};
    return product;
}

ProductBatchModel batchAt(int i)
{
    ProductBatchModel batch;
    batch.id = QStringLiteral("batch-%1").arg(i);
    batch.price = 10 + i % 17;
    batch.availableStock = Number(1000);
    return batch;
}

CartItemModel lineAt(int i)
{
    CartItemModel item;
    const ProductModel product = productAt(i);
    const ProductBatchModel batch = batchAt(i);
    item.id = CartUniqueKeyGenerator::generate(product, batch);
    item.quantity = Number(1);
    item.product = product;
    item.productBatch = batch;
    item.createdOn = kNow;
    return item;
}

// Automatic offers of every kind the store runs: product and category percentages, fixed amounts, order-wide
// offers and buy-X-get-Y bundles, some stackable.
QList<OfferModel> storeOffers()
{
    QList<OfferModel> offers;
    for (int i = 0; i < kOffers; ++i) {
        OfferModel offer;
        offer.id = QStringLiteral("offer-%1").arg(i);
        offer.title = QStringLiteral("Offer %1").arg(i);
        offer.startsAt = kNow - 1000;
        offer.endsAt = kNow + 1000;
        OfferRedemptionModel redemption;
        redemption.modes = {RedemptionMode::automatic};
        redemption.autoApplyRank = Number(i % 5);
        offer.redemption = redemption;
        offer.combinable = i % 2 == 0;
        OfferTargetModel target;
        switch (i % 5) {
        case 0:
        case 1:
            offer.type = i % 5 == 0 ? OfferType::percentage : OfferType::fixed_amount;
            offer.value = Number(5 + i % 10);
            target.scope = TargetScope::product;
            target.productIds = QStringList{};
            for (int p = 0; p < 8; ++p)
                target.productIds->append(QStringLiteral("product-%1").arg((i * 7 + p * 13) % kLines));
            break;
        case 2:
            offer.type = OfferType::percentage;
            offer.value = Number(3 + i % 4);
            target.scope = TargetScope::category;
            target.categoryIds = QStringList{QStringLiteral("category-%1").arg(i % 10)};
            offer.productConditions = QStringList{QStringLiteral("new")};
            break;
        case 3:
            offer.type = OfferType::fixed_amount;
            offer.value = Number(20);
            target.scope = TargetScope::order;
            offer.minSubtotal = Number(100);
            break;
        case 4: {
            offer.type = OfferType::bxgy;
            BxgyBuyItemModel buy;
            buy.categoryId = QStringLiteral("category-%1").arg(i % 10);
            buy.quantity = Number(2);
            BxgyRewardItemModel reward;
            reward.categoryId = buy.categoryId;
            reward.quantity = Number(1);
            reward.discountType = BxgyRewardDiscountType::percentage;
            reward.discountValue = Number(50);
            BxgyBundleModel bundle;
            bundle.buy = {buy};
            bundle.rewards = {reward};
            BxgyModel bxgy;
            bxgy.bundles = {bundle};
            bxgy.repeatPerMultiple = true;
            offer.bxgy = bxgy;
            target.scope = TargetScope::category;
            target.categoryIds = QStringList{*buy.categoryId};
            break;
        }
        }
        offer.target = target;
        offers.append(offer);
    }
    return offers;
}

struct FullSalesCart
{
    FullSalesCart()
    {
        setToastSink(&toasts);
        // The toast channel's debug line would be most of what is measured.
        QLoggingCategory::setFilterRules(QStringLiteral("pos.toast.debug=false"));
        Clock::setNowMsForTesting(kNow);
        bloc.changeActiveOffersInStore()(storeOffers());
        CartModel empty;
        empty.type = QStringLiteral("Sales");
        empty.store = QStringLiteral("store");
        bloc.commitCartUpdate(empty, CartType::sales);
        for (int i = 0; i < kLines; ++i)
            bloc.addToCart(lineAt(i), CartType::sales);
    }
    ~FullSalesCart()
    {
        setToastSink(nullptr);
        Clock::setNowMsForTesting(std::nullopt);
    }

    SilentToasts toasts;
    CartBloc bloc;
};

// One more unit on a line of a 200-line cart: the merge, the new cart and the automatic-offer pass.
void BM_AddLineToFullSalesCart(benchmark::State &state)
{
    FullSalesCart cart;
    int next = 0;
    for (auto _ : state) {
        cart.bloc.addToCart(lineAt(next), CartType::sales);
        next = (next + 1) % kLines;
    }
    const CartModel &result = cart.bloc.salesCart().value();
    state.counters["lines"] = double(result.items.size());
    state.counters["appliedOffers"] = double(result.appliedOffers ? result.appliedOffers->size() : 0);
}
BENCHMARK(BM_AddLineToFullSalesCart)->Unit(benchmark::kMicrosecond);

// The automatic-offer pass alone: the same cart committed again.
void BM_AutoOfferPassOnFullSalesCart(benchmark::State &state)
{
    FullSalesCart cart;
    const CartModel held = cart.bloc.salesCart().value();
    for (auto _ : state)
        cart.bloc.commitCartUpdate(held, CartType::sales);
}
BENCHMARK(BM_AutoOfferPassOnFullSalesCart)->Unit(benchmark::kMicrosecond);

// Fixed counts, for counting instructions under callgrind: the runs of 1 and 101 differ by 100 operations, the
// set-up left out.
BENCHMARK(BM_AddLineToFullSalesCart)->Iterations(1);
BENCHMARK(BM_AddLineToFullSalesCart)->Iterations(101);

} // namespace

BENCHMARK_MAIN();
