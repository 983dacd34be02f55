#pragma once

// A cart owner with its carts initialised, a recording toast sink, a fixed clock and small builders for products,
// batches, lines and offers. The store's offer fetch goes to a loopback server that answers with no offers unless a
// test scripts others.

#include "bloc/cart_bloc.h"
#include "bloc/cart_unique_key_generator.h"
#include "support/isolated/isolated_test.h"
#include "support/run_task.h"
#include "util/clock.h"

#include <QCoreApplication>

#include "model/json.h"
#include <gtest/gtest.h>

namespace pos::test {

inline constexpr qint64 kNow = 1'700'000'000'000;

inline ProductModel product(const QString &id, double price = 10, bool enableStock = false,
                            const QStringList &categories = {})
{
    ProductModel p;
    p.id = id;
    p.name = id.toUpper();
    p.price = price;
    p.enableStock = enableStock;
    p.categories = categories;
    return p;
}

inline ProductBatchModel batch(const QString &id, double price = 10, double availableStock = 100)
{
    ProductBatchModel b;
    b.id = id;
    b.price = price;
    b.availableStock = Number(availableStock);
    return b;
}

// A line of the product's batch under its generated key.
inline CartItemModel line(const ProductModel &p, const ProductBatchModel &b, Number quantity,
                          const QStringList &sn = {})
{
    CartItemModel item;
    item.id = CartUniqueKeyGenerator::generate(p, b);
    item.quantity = quantity;
    item.product = p;
    item.productBatch = b;
    item.sn = sn;
    for (qsizetype i = 0; i < sn.size(); ++i)
        item.selectedIndexes.append(int(i));
    item.createdOn = kNow;
    return item;
}

// An active automatic percentage offer on the given products.
inline OfferModel autoOffer(const QString &id, double percent, const QStringList &productIds)
{
    OfferModel offer;
    offer.id = id;
    offer.title = QStringLiteral("Offer ") + id;
    offer.type = OfferType::percentage;
    offer.value = Number(percent);
    offer.startsAt = kNow - 1000;
    offer.endsAt = kNow + 1000;
    OfferTargetModel target;
    target.scope = TargetScope::product;
    target.productIds = productIds;
    offer.target = target;
    OfferRedemptionModel redemption;
    redemption.modes = {RedemptionMode::automatic};
    offer.redemption = redemption;
    return offer;
}

class CartTest : public IsolatedTest
{
protected:
    void SetUp() override
    {
        IsolatedTest::SetUp();
        if (HasFatalFailure())
            return;
        Clock::setNowMsForTesting(kNow);
        apiServer.setDefaultReply(ScriptedReply::json(200, R"({"result":[]})"));
        offerListener = bloc.activeOffersInStore().subscribe(&context, [this](const auto &) { ++offersPublished; });
    }

    void TearDown() override
    {
        // Let a fetch still on its way finish while the bloc is alive.
        waitUntil([this] { return apiServer.requests().size() >= expectedFetches; }, std::chrono::seconds(5));
        QCoreApplication::processEvents();
        IsolatedTest::TearDown();
    }

    // Initialises every cart for staff S, store T and terminal U and waits for the store's offers to arrive.
    void initCarts()
    {
        const int before = offersPublished;
        ++expectedFetches;
        runTask(bloc.initAllCarts(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("U")));
        ASSERT_TRUE(waitUntil([&] { return offersPublished > before; }));
        toasts.clear();
    }

    // Scripts the store's offers and loads them.
    void serveOffers(const QList<OfferModel> &offers)
    {
        Json list = Json::array();
        for (const OfferModel &offer : offers)
            list.push_back(offer.toJson());
        const Json body = {{"result", list}};
        apiServer.on("GET", "/products/offer/available/T",
                     ScriptedReply::json(200, QByteArray::fromStdString(body.dump())));
        ++expectedFetches;
        runTask(bloc.fetchOfferActiveOffers(QStringLiteral("T")));
        toasts.clear();
    }

    const CartModel &sales() const { return bloc.salesCart().value(); }

    CartBloc bloc;
    QObject context;
    StreamSubscription offerListener;
    int offersPublished = 0;
    qsizetype expectedFetches = 0;
};

} // namespace pos::test
