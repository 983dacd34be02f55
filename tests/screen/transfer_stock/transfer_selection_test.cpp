// The transfer selection state and the quantity checks: ticking, quantities, clearing, and the messages of the
// four field checks.

#include "screen/transfer_stock/create/transfer_stock_bloc.h"
#include "screen/transfer_stock/sent/sent_stock_bloc.h"
#include "screen/transfer_stock/transfer_fixture.h"
#include "util/input_validators/stock_transfer_input_validator.h"

#include <gtest/gtest.h>

namespace pos::test::transfer {
namespace {

// Exercises the two selection blocs and the quantity validator directly, with no screen or
// backend. Each bloc publishes a map of what is ticked and, under the same keys, a map of quantity
// entries that pair the typed text with an upper bound. The tests tick, change quantities, untick
// and clear, then compare both maps. Clearing differs between the blocs: SentStockBloc keeps the
// quantity entries, TransferStockBloc drops them. The validator is checked apart from the blocs,
// on plain text and a count.
ProductBatchModel batch(int batchId, double available)
{
    ProductBatchModel b = ProductBatchModel::fromJson(batchJson(QStringLiteral("b%1").arg(batchId), batchId));
    b.availableStock = Number(available);
    return b;
}

TEST(TransferSelection, ItemBlocTicksOnceClearsTicksAndKeepsEntries)
{
    SentStockBloc bloc;
    int published = 0;
    QObject context;
    bloc.selectedStocks().subscribe(&context, [&](const StockItemSelection &) { ++published; }).release();
    StockTransferItemModel first = item(QStringLiteral("i1"), {{"quantityToTransfer", 5}});
    const StockTransferItemModel second = item(QStringLiteral("i2"), {{"quantityToTransfer", 2}});

    bloc.addToList(first.id, first);
    bloc.changeQtyInController(4, first.id, first);
    bloc.addToList(first.id, first);
    // The first tick publishes once; neither the quantity change nor the second tick publishes the
    // selection again.
    EXPECT_EQ(published, 1) << "ticking twice changes nothing";
    // The second tick left the typed 4 alone instead of starting again at "1".
    EXPECT_EQ(bloc.skuAndQtyController().value().value(QStringLiteral("i1")), (TransferQuantityEntry{"4", 5}));

    bloc.addToList(second.id, second);
    EXPECT_EQ(bloc.selectedStocks().value().keys(), (QList<QString>{"i1", "i2"}));
    bloc.changeQtyInController(0, second.id, second);
    // A quantity of zero is kept as blank text, not as "0".
    EXPECT_EQ(bloc.skuAndQtyController().value().value(QStringLiteral("i2")).controller, QString());

    bloc.clearSelectedStock();
    EXPECT_TRUE(bloc.selectedStocks().value().isEmpty());
    EXPECT_EQ(bloc.skuAndQtyController().value().size(), 2) << "clearing keeps the entries";

    // Ticked again after the item changed on the backend: "1", bounded by what is left now.
    first.quantityToTransfer = 3;
    // The entry kept through clearing was {"4", 5}. Ticking an item that is not ticked replaces
    // it, so an old 4 cannot outlive a limit that has dropped to 3.
    bloc.addToList(first.id, first);
    EXPECT_EQ(bloc.skuAndQtyController().value().value(QStringLiteral("i1")), (TransferQuantityEntry{"1", 3}));

    // A new entry starts at "1" whatever quantity is passed.
    const StockTransferItemModel third = item(QStringLiteral("i3"), {{"quantityToTransfer", 9}});
    bloc.changeQtyInController(7, third.id, third);
    EXPECT_EQ(bloc.skuAndQtyController().value().value(QStringLiteral("i3")), (TransferQuantityEntry{"1", 9}));

    // Unlike clearing, removing a single item drops its quantity entry too.
    bloc.removeFromList(QStringLiteral("i1"));
    EXPECT_FALSE(bloc.selectedStocks().value().contains(QStringLiteral("i1")));
    EXPECT_FALSE(bloc.skuAndQtyController().value().contains(QStringLiteral("i1")));
}

TEST(TransferSelection, BatchBlocBoundsUnitRowsByOneAndBatchRowsByTheirStock)
{
    TransferStockBloc bloc;
    EXPECT_FALSE(bloc.selectedProductBatchList().hasValue());
    const ProductBatchModel serial = batch(507, 4);
    const ProductBatchModel whole = batch(508, 6);
    bloc.addToList(serial, QStringLiteral("AB507SN3"));
    bloc.addToList(whole, QStringLiteral("AB508"));
    // The batch comes first and the key last here; SentStockBloc's method of the same name takes
    // quantity, key, item.
    bloc.changeQtyInController(whole, 5, QStringLiteral("AB508"));
    bloc.addToList(whole, QStringLiteral("AB508"));
    const TransferQuantityMap entries = bloc.skuAndQtyController().value();
    // The batch has 4 in stock, but a key with a unit suffix stands for one unit, so its bound is
    // 1. AB508 is bounded by its full stock of 6 and keeps its 5 through the second tick.
    EXPECT_EQ(entries.value(QStringLiteral("AB507SN3")), (TransferQuantityEntry{"1", 1}));
    EXPECT_EQ(entries.value(QStringLiteral("AB508")), (TransferQuantityEntry{"5", 6}));
    EXPECT_EQ(bloc.selectedProductBatchList().value().keys(), (QList<QString>{"AB507SN3", "AB508"}));

    StoreModel destination;
    destination.id = QStringLiteral("s2");
    bloc.changeStore(destination);
    bloc.clearSelectedProductBatchMap();
    // Clearing leaves an empty map, not the missing value the bloc started with.
    EXPECT_TRUE(bloc.selectedProductBatchList().value().isEmpty());
    EXPECT_TRUE(bloc.skuAndQtyController().value().isEmpty());
    EXPECT_EQ(bloc.store().value().id, "s2") << "the destination stays";
}

TEST(TransferSelection, QuantityMessages)
{
    using V = StockTransferInputValidator;
    struct Case
    {
        const char *text;
        int available;
        std::optional<QString> transfer;
        std::optional<QString> cancel;
        std::optional<QString> accept;
    };
    const QString empty = QStringLiteral("Please enter quantity.");
    const QString zero = QStringLiteral("Please enter a quantity greater than zero.");
    // std::nullopt means the text is accepted. The bound is inclusive: 5 of 5 passes and 6 of 5
    // does not. "0" gets its own message although 5 are available, and the wording is "item" for 0
    // and 1 but "items" for 5.
    const QList<Case> cases{
        {"", 5, empty, empty, empty},
        {"0", 5, zero, zero, zero},
        {"5", 5, std::nullopt, std::nullopt, std::nullopt},
        {"6", 5, "5 items available for transfer.", "5 items available for cancel.", "5 items available for accept."},
        {"2", 1, "1 item available for transfer.", "1 item available for cancel.", "1 item available for accept."},
        {"3", 0, "0 item available for transfer.", "0 item available for cancel.", "0 item available for accept."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " of " + std::to_string(c.available));
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(V::availableQtyValidator(text, c.available), c.transfer);
        EXPECT_EQ(V::availableQtyValidatorForSentStock(text, c.available), c.cancel);
        // The flag picks the wording: true for accepting, false for cancelling.
        EXPECT_EQ(V::availableQtyValidatorForReceivedStock(text, true, c.available), c.accept);
        // Cancelling a received item reads as cancelling a sent one.
        EXPECT_EQ(V::availableQtyValidatorForReceivedStock(text, false, c.available), c.cancel);
    }
    // A missing text gets the same message as an empty one.
    EXPECT_EQ(V::availableQtyValidator(std::nullopt, 3), empty);
    EXPECT_EQ(V::destinationStoreValidator(QString()), QStringLiteral("Please select store"));
    EXPECT_EQ(V::destinationStoreValidator(std::nullopt), QStringLiteral("Please select store"));
    EXPECT_EQ(V::destinationStoreValidator(QStringLiteral("s2")), std::nullopt);
}

} // namespace
} // namespace pos::test::transfer
