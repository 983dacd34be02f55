// The return's cart list on a real cart owner: one tile per line, the quantity control bounded by what is left of
// the sold line, plus, minus and remove on return and exchange lines, and each line's share of the sale's discount.

#include "screen/sales_return/sales_return_cart.h"

#include "bloc/cart_unique_key_generator.h"
#include "model/model_fixture.h"
#include "screen/sales_return/returns_fixture.h"
#include "screen/sales_return/sales_return_lines.h"
#include "support/run_task.h"
#include "widget/tiles/cart_item_tile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace pos::test::returns {
namespace {

// Works on the cart owner and the list widget alone, with no navigator: the tests change the cart
// through either one and check the result in the cart's lines, the tiles and the toasts.
class SalesReturnCartTest : public ReturnsTest
{
protected:
    void SetUp() override
    {
        ReturnsTest::SetUp();
        screen.resize(1280, 720);
        screen.show();
    }
    // A return of a sale of 5 (2 returned before) with a flat discount of 10 on 200, and of a partial-quantity
    // line.
    void startSale()
    {
        // Only the cable line may be returned in part units; the other two accept whole numbers,
        // so both forms of the typing filter can be tried on one sale.
        Json partial = saleJson("cable", 4, 0, 10);
        partial["enablePartialQuantity"] = true;
        startReturn(CartType::sales_return,
                    bundleJson({.customer = true,
                                .sales = {saleJson("case", 5, 2, 50), partial,
                                          saleJson("phone", 2, 0, 100, {"IMEI-0", "IMEI-1"})},
                                .totalPriceBeforeAdjustments = 200,
                                .feeOrDiscount = Json::array({feeOrDiscountJson("discount", "fixed", 10)})}));
    }
    // Needs a started return, since it reads the invoice held by the cart. It returns a copy, so
    // changing the result leaves the cart as it was.
    SaleModel sold(int index) const { return cart(CartType::sales_return).invoice->sales.at(index); }
    void putReturn(int index, double quantity, QStringList sn = {})
    {
        CartItemModel line = returnLineFor(sold(index), QStringLiteral("reason"), kNow);
        line.quantity = Number(quantity);
        line.sn = sn;
        // The selected positions run from 0, so `sn` must list the sold line's serials from the
        // first one on and in their order: {"IMEI-0"} selects position 0.
        for (int i = 0; i < sn.size(); ++i)
            line.selectedIndexes.append(i);
        ASSERT_TRUE(cartBloc->addToCart(line, CartType::sales_return, true));
    }
    // An exchange line of a stock-tracked batch holding `stock`.
    void putExchange(double quantity, double stock)
    {
        // Stock tracking is on and both stock figures are set alike, so `stock` is the limit
        // whichever of them is read. `exchangeKey` names the line of the latest call.
        Json productJson = loadModelJson("products_page.json")["products"][0];
        productJson["_id"] = "p9";
        productJson["name"] = "Charger";
        productJson["enableStock"] = true;
        productJson["enableSerialNumber"] = false;
        Json batchJson = loadModelJson("product_batch.json");
        batchJson["_id"] = "b9";
        batchJson["product"] = "p9";
        batchJson["price"] = 30;
        batchJson["availableStock"] = stock;
        batchJson["remainingStock"] = stock;
        CartItemModel line;
        line.product = ProductModel::fromJson(productJson);
        line.productBatch = ProductBatchModel::fromJson(batchJson);
        line.id = CartUniqueKeyGenerator::generate(*line.product, *line.productBatch);
        line.quantity = Number(quantity);
        line.lineType = CartItemType::exchange;
        ASSERT_TRUE(cartBloc->addToCart(line, CartType::sales_return, true));
        exchangeKey = line.id;
    }
    // Gives 0 for a line that is not there, the same as for a line of no units. To prove that a
    // line is gone, look it up in the cart instead.
    double quantityOf(const QString &key) const
    {
        const CartItemModel *line = cart(CartType::sales_return).items.find(key);
        return line ? line->quantity.toDouble() : 0;
    }
    // Tiles carry their line's key as a property, so the right counter is found whatever the order
    // of the list. Null when no tile has the key.
    CartCounterWidget *counterOf(SalesReturnCart &list, const QString &key)
    {
        for (CartItemTile *tile : list.tiles()) {
            if (tile->property("lineKey").toString() == key)
                return tile->findChild<CartCounterWidget *>();
        }
        return nullptr;
    }

    // Parent of the list each test makes as a local. The local is destroyed at the end of the
    // test, before this member, and so leaves its parent in time not to be deleted twice.
    QWidget screen;
    QString exchangeKey;
};

TEST_F(SalesReturnCartTest, TheQuantityControlIsBoundedByWhatIsLeftOfTheSoldLine)
{
    startSale();
    SalesReturnCart list(CartType::sales_return, store, *cartBloc, &screen);
    // The sold line had 5 units and 2 went back before, so 3 is the most this return may hold.
    putReturn(0, 1);
    CartCounterWidget *counter = counterOf(list, QStringLiteral("case"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("1"));

    counter->tap();
    ASSERT_NE(counter->dialog(), nullptr);
    counter->update(QStringLiteral("3"));
    EXPECT_EQ(quantityOf("case"), 3) << "3 of the 3 left replace the quantity";
    const CartItemModel *line = cart(CartType::sales_return).items.find(QStringLiteral("case"));
    EXPECT_EQ(line->lineType, CartItemType::returnItem) << "the line keeps its kind";
    EXPECT_EQ(line->returnNote, QStringLiteral("reason")) << "and its reason";

    // Looked up again because the accepted change can rebuild the tiles and leave the old pointer
    // dangling. The refused inputs that follow do not change the cart, so one lookup serves them
    // all.
    counter = counterOf(list, QStringLiteral("case"));
    counter->update(QStringLiteral("4"));
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("You can only return maximum 3 product")));
    EXPECT_EQ(quantityOf("case"), 3);
    counter->update(QString());
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Please provide input")));
    counter->update(QStringLiteral("0"));
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Please provide the quantity greater than zero")));

    toasts.clear();
    // The line already holds all 3 that are left, so one more is refused with a message other than
    // the one for a typed number.
    list.plus(QStringLiteral("case"));
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("You added maximum no.of product into your cart")));
    EXPECT_EQ(quantityOf("case"), 3);

    // The typing filter: whole numbers without a leading zero, decimals only where the sold line allows them.
    EXPECT_FALSE(CartCounterWidget::inputPattern(sold(0)).match(QStringLiteral("1.5")).hasMatch());
    EXPECT_FALSE(CartCounterWidget::inputPattern(sold(0)).match(QStringLiteral("03")).hasMatch());
    EXPECT_TRUE(CartCounterWidget::inputPattern(sold(1)).match(QStringLiteral("1.5")).hasMatch());
    putReturn(1, 1);
    counterOf(list, QStringLiteral("cable"))->update(QStringLiteral("1.5"));
    EXPECT_EQ(quantityOf("cable"), 1.5);
    list.minus(QStringLiteral("cable"));
    EXPECT_EQ(cart(CartType::sales_return).items.find(QStringLiteral("cable")), nullptr)
        << "1.5 counts as 1 on the way down, and the line goes";
}

TEST_F(SalesReturnCartTest, SerialLinesTakeTheirCountFromTheSelectorAndExchangeLinesStopAtTheirStock)
{
    startSale();
    SalesReturnCart list(CartType::sales_return, store, *cartBloc, &screen);
    putReturn(2, 1, {"IMEI-0"});
    toasts.clear();
    list.plus(QStringLiteral("phone"));
    list.minus(QStringLiteral("phone"));
    counterOf(list, QStringLiteral("phone"))->tap();
    // Three equal toasts, one each for plus, minus and tap. The quantity of a serial line must
    // match its chosen serials, so none of the three may change it or open the quantity dialog.
    EXPECT_EQ(toasts.messages(), QStringList(3, QStringLiteral("Add / Remove each IMEI / Serial Number from below !")));
    EXPECT_EQ(quantityOf("phone"), 1);
    ASSERT_FALSE(list.tiles().isEmpty());
    EXPECT_NE(list.findChild<QWidget *>("serialChips"), nullptr);

    // One unit against a stock of 2: the first plus reaches 2, and the second would make 3 and is
    // refused.
    putExchange(1, 2);
    list.plus(exchangeKey);
    EXPECT_EQ(quantityOf(exchangeKey), 2);
    toasts.clear();
    list.plus(exchangeKey);
    EXPECT_EQ(toasts.messages(), QStringList({QStringLiteral("Maximum items added to cart !")}));
    EXPECT_EQ(quantityOf(exchangeKey), 2) << "no more than the batch holds goes out";
    list.minus(exchangeKey);
    EXPECT_EQ(quantityOf(exchangeKey), 1);
}

TEST_F(SalesReturnCartTest, AnExchangeLinesPlusStopsExactlyAtItsBatchsStock)
{
    struct Case
    {
        const char *name;
        double quantity;
        double stock;
        double after;
    };
    // Plus goes ahead only when the quantity after it is no more than the stock. With 2.5 in
    // stock, 1 + 1 = 2 fits, while 2 + 1 = 3 does not, and the line stays at 2 instead of being
    // topped up to 2.5.
    const QList<Case> cases = {
        {"one below the stock reaches it", 2, 3, 3},
        {"at the stock", 3, 3, 3},
        {"a unit would pass a part stock", 2, 2.5, 2},
        {"a unit fits a part stock", 1, 2.5, 2},
    };
    startSale();
    putReturn(0, 1);
    SalesReturnCart list(CartType::sales_return, store, *cartBloc, &screen);
    for (const Case &edge : cases) {
        SCOPED_TRACE(edge.name);
        putExchange(edge.quantity, edge.stock);
        toasts.clear();
        list.plus(exchangeKey);
        EXPECT_EQ(quantityOf(exchangeKey), edge.after);
        // The refusal toast must appear exactly when the quantity stayed put, so a silent refusal
        // fails as well as a needless message.
        EXPECT_EQ(toasts.messages().contains(QStringLiteral("Maximum items added to cart !")),
                  edge.after == edge.quantity);
    }
}

TEST_F(SalesReturnCartTest, RemoveAsksWithTheSoldLinesNameAndTheLastLineTakesTheEntriesWithIt)
{
    startSale();
    SalesReturnCart list(CartType::sales_return, store, *cartBloc, &screen);
    // An empty cart shows the waiting view in place of tiles; the line added next must make the
    // list redraw itself.
    EXPECT_NE(list.findChild<QWidget *>("cartWaiting"), nullptr);
    putReturn(0, 1);
    ASSERT_EQ(list.tiles().size(), 1);
    // The sale's flat 10 on 200 falls on one 50 as 2.50.
    const auto *share = list.tiles().first()->findChild<QLabel *>("lineDiscount");
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->text(), QStringLiteral("• Discount: £2.50"));

    list.askToRemove(QStringLiteral("case"));
    CustomAlertDialog *dialog = list.removeDialog();
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts.append(label->text());
    // The sold line is called "Phone case", so the dialog shows the name in capitals.
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove PHONE CASE")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Are you sure you want to remove this item from cart ?")));
    QPushButton *remove = buttonNamed(dialog, QStringLiteral("Remove"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    EXPECT_TRUE(cart(CartType::sales_return).items.isEmpty());
    EXPECT_TRUE(cart(CartType::sales_return).feeOrDiscount.isEmpty()) << "the entries go with the last line";

    // A line without a sale but with a purchase takes its name from the purchase. No cart is
    // needed, as the name depends on the line alone.
    CartItemModel named;
    named.purchase.emplace();
    named.purchase->name = QStringLiteral("Bought");
    EXPECT_EQ(SalesReturnCart::removeName(named), QStringLiteral("Bought"));
}

TEST_F(SalesReturnCartTest, AReturnedLineCarriesItsOwnOfferAndAShareOfTheInvoiceWideDiscountOnly)
{
    // A phone at 699.00 and two accessories whose lines carry an offer of 10 % (1.25 and 2.00), booked on the sale
    // as one offer entry of 3.25; in the second case with a flat 10 by hand besides.
    struct Case
    {
        const char *name;
        double manual;
        QString phone;
        QString charger;
    };
    // The flat 10 is shared over the sale's 731.49. The phone's part is 10 × 699 / 731.49 = 9.56;
    // the charger's is 10 × 19.99 / 731.49 = 0.27, which with its own offer of 2.00 makes 2.27.
    // Without the flat 10 the phone has no discount at all.
    const QList<Case> cases = {
        {"offer only", 0, QString(), QStringLiteral("• Discount: £2.00")},
        {"offer and a flat 10", 10, QStringLiteral("• Discount: £9.56"), QStringLiteral("• Discount: £2.27")},
    };
    Json phone = saleJson("phone", 1, 0, 699);
    phone.erase("metadata");
    // Takes the line by value, so the offer goes on a copy.
    const auto withOffer = [](Json line, double perUnit) {
        line["metadata"] = {{"offer", {{"perUnitDiscount", perUnit}, {"applied", {{{"title", "10% off"}}}}}}};
        return line;
    };
    for (const Case &edge : cases) {
        SCOPED_TRACE(edge.name);
        // The entry equals the two offers together, 1.25 + 2.00. Sharing it out by price like the
        // flat discount would put most of it on the phone, which had no offer; its reason is what
        // marks it as an offer entry.
        Json offerEntry = feeOrDiscountJson("discount", "fixed", 3.25);
        offerEntry["reason"] = "OFFER_WISE_DISCOUNT";
        Json entries = Json::array({offerEntry});
        if (edge.manual > 0)
            entries.push_back(feeOrDiscountJson("discount", "fixed", edge.manual));
        startReturn(CartType::sales_return, bundleJson({.customer = true,
                                                        .sales = {phone, withOffer(saleJson("case", 1, 0, 12.5), 1.25),
                                                                  withOffer(saleJson("charger", 1, 0, 19.99), 2)},
                                                        .totalPriceBeforeAdjustments = 731.49,
                                                        .feeOrDiscount = entries}));
        putReturn(0, 1);
        // The case at index 1 is left out of the return, so its 1.25 must not turn up on either
        // tile.
        putReturn(2, 1);
        SalesReturnCart list(CartType::sales_return, store, *cartBloc, &screen);
        ASSERT_EQ(list.tiles().size(), 2);
        // A tile with no discount label gives an empty text, which lets the table state "no
        // discount shown" as an empty string.
        const auto shareText = [](CartItemTile *tile) {
            const auto *share = tile->findChild<QLabel *>("lineDiscount");
            return share ? share->text() : QString();
        };
        EXPECT_EQ(shareText(list.tiles().at(0)), edge.phone) << "the phone carries none of the accessories' offer";
        EXPECT_EQ(shareText(list.tiles().at(1)), edge.charger);
    }
}

} // namespace
} // namespace pos::test::returns
