/*
 * Checks what a cart line's tile shows and how the quantity field in it changes the cart. The
 * first tests build tiles directly from line records and read their labels back by object name.
 * The tests on the fixture put a line in a cart, tap its quantity field, type in the dialog and
 * press update, then judge the result by the cart's contents and the toasts. The dialog exists
 * only between the tap and its closing, so typing has to follow a tap, and closing is waited for
 * rather than assumed.
 */
#include "widget/tiles/cart_item_tile.h"

#include "bloc/cart_fixture.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "support/screenshot.h"
#include "widget/controls/audio_feedback.h"
#include "widget/network_image.h"
#include "widget/tiles/cart_item_counter_text_field_widget.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace pos::test {
namespace {

// The sign and the two decimals shape the expected price texts: 250 is shown as £250.00.
StoreModel poundStore()
{
    StoreModel store;
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    return store;
}

// The name is compared through the label's fullText property, not its text(). The object names
// used in these tests are part of what the tile must keep, since findChild looks the parts up by
// them.
QString nameShown(const CartItemTile &tile)
{
    return tile.findChild<QLabel *>(QStringLiteral("cartItemName"))->property("fullText").toString();
}

QString priceLineShown(const CartItemTile &tile)
{
    return tile.findChild<QLabel *>(QStringLiteral("cartItemPriceLine"))->property("plainText").toString();
}

// The null arguments are, in order, the increment and decrement actions, the serial view, the
// note, the remove and edit actions and the quantity field. A tile has to cope without all of
// them, and only the line, the price kind and the store decide what it shows.
std::unique_ptr<CartItemTile> tileOf(const CartItemModel &line, bool costPrice = false)
{
    auto tile = std::make_unique<CartItemTile>(line, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               costPrice, poundStore());
    tile->resize(700, 140);
    return tile;
}

TEST(CartItemTile, TheLinesRecordsDecideWhatShows)
{
    ProductModel phone = product(QStringLiteral("phone"), 300);
    phone.name = QStringLiteral("Phone X");
    phone.condition = QStringLiteral("New");
    phone.image = QStringLiteral("https://127.0.0.1/phone.png");
    ProductBatchModel lot = batch(QStringLiteral("lot"), 250);
    lot.name = QStringLiteral("Phone X 128GB blue");
    lot.condition = QStringLiteral("Refurbished");
    lot.image = QStringLiteral("https://127.0.0.1/lot.png");

    // The variants below are mostly copies of this line with little changed, so a difference in
    // the shown texts can be traced to that change.
    CartItemModel plain = line(phone, lot, 2);
    CartItemModel serialised = plain;
    // Serial numbering switches the name from the product's to the batch's; condition, picture and
    // price come from the batch either way.
    serialised.product->enableSerialNumber = true;
    CartItemModel withoutBatch = plain;
    // Without a batch the product's own condition, picture and price of 300 are used, giving 300 x
    // 2 = 600.
    withoutBatch.productBatch.reset();
    CartItemModel returned = plain;
    SaleModel sold;
    sold.name = QStringLiteral("Sold phone");
    sold.condition = QStringLiteral("Used");
    sold.image = QStringLiteral("https://127.0.0.1/sold.png");
    sold.soldValue = 199;
    // The sale record takes over the name, condition and picture, but not the price: the line
    // still shows the batch's 250 and not the sold value of 199.
    returned.sales = sold;
    returned.lineType = CartItemType::returnItem;
    // This line has a purchase record only, so the name and price can come from nowhere else, and
    // the missing condition and picture must show as empty texts.
    CartItemModel purchased;
    purchased.quantity = Number(1);
    PurchaseModel bought;
    bought.name = QStringLiteral("Bought phone");
    bought.price = 80;
    purchased.purchase = bought;
    CartItemModel exchange = plain;
    exchange.lineType = CartItemType::exchange;
    // With no product, batch, sale or purchase the tile must still build, with empty texts and a
    // price of zero.
    CartItemModel nothing;
    nothing.quantity = Number(1);

    struct Case
    {
        const char *what;
        CartItemModel line;
        QString name;
        QString condition;
        QString image;
        QString tag;
        QString priceLine;
    };
    const Case cases[] = {
        {"batch line", plain, QStringLiteral("Phone X"), QStringLiteral("Refurbished"), *lot.image, QString(),
         QStringLiteral("£250.00 x 2 → £500.00")},
        {"serial-numbered", serialised, QStringLiteral("Phone X 128GB blue"), QStringLiteral("Refurbished"), *lot.image,
         QString(), QStringLiteral("£250.00 x 2 → £500.00")},
        {"no batch", withoutBatch, QStringLiteral("Phone X"), QStringLiteral("New"), phone.image, QString(),
         QStringLiteral("£300.00 x 2 → £600.00")},
        {"returned sale", returned, QStringLiteral("Sold phone"), QStringLiteral("Used"), *sold.image,
         QStringLiteral("Return Item"), QStringLiteral("£250.00 x 2 → £500.00")},
        {"purchase", purchased, QStringLiteral("Bought phone"), QString(), QString(), QString(),
         QStringLiteral("£80.00 x 1 → £80.00")},
        {"exchange", exchange, QStringLiteral("Phone X"), QStringLiteral("Refurbished"), *lot.image,
         QStringLiteral("Exchange Item"), QStringLiteral("£250.00 x 2 → £500.00")},
        {"nothing", nothing, QString(), QString(), QString(), QString(), QStringLiteral("£0.00 x 1 → £0.00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto tile = tileOf(c.line);
        EXPECT_EQ(nameShown(*tile), c.name);
        EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("cartItemCondition"))->text(), c.condition);
        EXPECT_EQ(CartItemTile::imageOf(c.line), c.image);
        // An ordinary line may have no tag label at all, so a missing label is read as an empty
        // tag.
        auto *tag = tile->findChild<QLabel *>(QStringLiteral("cartItemTag"));
        EXPECT_EQ(tag ? tag->text() : QString(), c.tag);
        EXPECT_EQ(priceLineShown(*tile), c.priceLine);
    }
}

TEST(CartItemTile, ThePriceLineShowsTheFieldsQuantity)
{
    ProductModel cheese = product(QStringLiteral("cheese"), 12);
    ProductBatchModel wheel = batch(QStringLiteral("wheel"), 12);
    CartItemModel weighed = line(cheese, wheel, 1.5);
    weighed.productUnitType = ProductUnitType::kilogram;
    // The total uses the unrounded quantity: 12 x 1.5 = 18.
    auto tile = tileOf(weighed);
    EXPECT_EQ(priceLineShown(*tile), QStringLiteral("£12.00 x 1.5 → £18.00"));
    EXPECT_EQ(CartItemTile::quantityText(1.5), QStringLiteral("1.5"));
    // A whole quantity is written without a decimal part, while 1.05 keeps both of its digits.
    EXPECT_EQ(CartItemTile::quantityText(2), QStringLiteral("2"));
    EXPECT_EQ(CartItemTile::quantityText(1.05), QStringLiteral("1.05"));

    // Cost prices before tax: a cost of 120 at 20 % VAT is 100.
    ProductBatchModel stock = batch(QStringLiteral("stock"), 150);
    // The cost includes tax, so the tile divides it out: 120 / 1.20 = 100, and two of them make
    // 200. The selling price of 150 must not appear, because tileOf is asked for cost prices.
    stock.costPrice = 120;
    stock.vat = 20;
    auto cost = tileOf(line(cheese, stock, 2), true);
    EXPECT_EQ(priceLineShown(*cost), QStringLiteral("£100.00 x 2 → £200.00"));
}

TEST(CartItemTile, ActionsAndViews)
{
    // A silent function replaces the tap sound while the buttons are clicked, and an empty one is
    // set at the end so that this one does not stay behind.
    setTapSound([] {});
    int increments = 0, decrements = 0, removals = 0, edits = 0;
    ProductModel phone = product(QStringLiteral("phone"), 300);
    CartItemModel plain = line(phone, batch(QStringLiteral("lot"), 300), 1);
    auto *serials = new QLabel(QStringLiteral("IMEI 1"));
    serials->setObjectName(QStringLiteral("serials"));
    auto *note = new QLabel(QStringLiteral("10 % off"));
    note->setObjectName(QStringLiteral("note"));
    CartItemTile tile(
        plain, [&] { ++increments; }, [&] { ++decrements; }, serials, note, [&] { ++removals; }, [&] { ++edits; },
        nullptr, false, poundStore());
    tile.resize(700, 160);
    // Qt reports a child as visible only when its ancestors are shown too, so the visibility
    // checks below would mean nothing before this call.
    tile.show();
    QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("cartItemIncrement")), Qt::LeftButton);
    QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("cartItemDecrement")), Qt::LeftButton);
    QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("cartItemRemove")), Qt::LeftButton);
    QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("cartItemEdit")), Qt::LeftButton);
    // One click on each button and a count of one for each action also catches two buttons wired
    // to the same action.
    EXPECT_EQ(increments, 1);
    EXPECT_EQ(decrements, 1);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(tile.findChild<QToolButton *>(QStringLiteral("cartItemRemove"))->toolTip(), QStringLiteral("Remove"));
    EXPECT_TRUE(note->isVisible());
    // A line without serial numbers leaves its serial view out.
    EXPECT_FALSE(serials->isVisible());

    CartItemModel serialised = plain;
    // One serial number in the line is enough for the serial view to be shown.
    serialised.sn = {QStringLiteral("IMEI 1")};
    auto *shownSerials = new QLabel(QStringLiteral("IMEI 1"));
    CartItemTile withSerials(serialised, nullptr, nullptr, shownSerials, nullptr, nullptr, nullptr, nullptr, false,
                             poundStore());
    withSerials.show();
    EXPECT_TRUE(shownSerials->isVisible());
    // The edit action was passed as null, and the tile then leaves the button out altogether
    // instead of disabling it.
    EXPECT_EQ(withSerials.findChild<QToolButton *>(QStringLiteral("cartItemEdit")), nullptr);
    setTapSound({});
}

TEST(CartItemTile, TheEmptyCart)
{
    EmptyCart empty;
    EXPECT_EQ(empty.findChild<QLabel *>(QStringLiteral("emptyCartText"))->text(),
              QStringLiteral("Add the first product to the cart"));
}

// Adds a quantity field to the cart fixture, and the steps for working its dialog. Each test fills
// one cart line through put, which also makes the field that the other helpers act on.
class CartItemQuantityTest : public CartTest
{
protected:
    void SetUp() override
    {
        CartTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the carts from being set up on a half-built fixture.
        if (HasFatalFailure())
            return;
        setTapSound([] {});
        initCarts();
    }

    void TearDown() override
    {
        // The field was built on the fixture's bloc, so it goes first, while the base fixture is
        // still intact.
        field.reset();
        setTapSound({});
        CartTest::TearDown();
    }

    // The line in the cart and its quantity field, as the cart view builds them.
    CartItemModel put(CartType type, const ProductModel &p, const ProductBatchModel &b, Number quantity,
                      std::optional<Screen> screen = Screen::Sales)
    {
        CartItemModel item = line(p, b, quantity);
        bloc.addToCart(item, type);
        // Messages raised by adding the line are dropped here, so tests can compare the whole
        // toast list with what the dialog alone caused.
        toasts.clear();
        // A second call in the same test destroys the earlier field, so its dialog should be
        // closed by then.
        field = std::make_unique<CartItemCounterTextFieldWidget>(quantity.toDouble(), p, b, type, screen, item, bloc);
        field->resize(35, 30);
        field->show();
        return item;
    }

    // Usable only while the dialog is open, since dialog() is null before the tap and after
    // closing.
    QLineEdit *input() const { return field->dialog()->findChild<QLineEdit *>(QStringLiteral("quantityInput")); }

    // The dialog opens with the old quantity in it, so that is removed first; an empty keys text
    // therefore leaves the input empty. Keys are sent one by one instead of setting the text,
    // which gives the input the chance to refuse a character.
    void typeQuantity(const QString &keys)
    {
        QLineEdit *edit = input();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
    }

    // The second button applies the typed quantity; the first, dialogButton0, closes the dialog
    // without it.
    void pressUpdate()
    {
        QTest::mouseClick(field->dialog()->findChild<QPushButton *>(QStringLiteral("dialogButton1")), Qt::LeftButton);
    }

    Number quantityInCart(CartType type, const QString &id) const
    {
        const CartItemModel *held = bloc.cartStream(type).value().items.find(id);
        // A line that is not in the cart gives -1, which cannot be mistaken for a quantity these
        // tests expect.
        return held ? held->quantity : Number(-1);
    }

    std::unique_ptr<CartItemCounterTextFieldWidget> field;
};

TEST_F(CartItemQuantityTest, TheDialogOpensWithTheShownQuantity)
{
    // The batch decides whether its lines may be partial.
    ProductModel flour = product(QStringLiteral("flour"), 2);
    ProductBatchModel sack = batch(QStringLiteral("sack"), 2);
    sack.enablePartialQuantity = true;
    // The quantity has a fraction with a zero in it, so both the field and the dialog must show
    // 1.05 without rounding or shortening it.
    put(CartType::sales, flour, sack, 1.05);
    EXPECT_EQ(field->text(), QStringLiteral("1.05"));
    QTest::mouseClick(field.get(), Qt::LeftButton);
    ASSERT_NE(field->dialog(), nullptr);
    EXPECT_EQ(field->dialog()->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Update Quantity"));
    EXPECT_EQ(input()->text(), QStringLiteral("1.05"));
    EXPECT_TRUE(field->acceptsDecimals());
    // The picture is taken only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(field->dialog()));
    saveScreenshot(field->dialog(), QStringLiteral("update_quantity_dialog"));
    // Closing may finish after the click returns, so the test polls until dialog() is null.
    QTest::mouseClick(field->dialog()->findChild<QPushButton *>(QStringLiteral("dialogButton0")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return field->dialog() == nullptr; }));
}

TEST_F(CartItemQuantityTest, ASerialNumberedLineChangesOnlyBySerialNumbers)
{
    ProductModel phone = product(QStringLiteral("phone"), 300);
    phone.enableSerialNumber = true;
    put(CartType::sales, phone, batch(QStringLiteral("lot"), 300), 1);
    // The tap is answered with a toast alone; no dialog opens, so there is no way to type a
    // quantity.
    QTest::mouseClick(field.get(), Qt::LeftButton);
    EXPECT_EQ(field->dialog(), nullptr);
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Add / Remove each IMEI / Serial Number from below !")});
}

TEST_F(CartItemQuantityTest, WrongQuantitiesAreToastedAndTheLineKept)
{
    struct Case
    {
        bool decimals;
        const char *typed;
        const char *message;
    };
    // An empty input and a zero are refused with different texts. Only an input that accepts
    // decimals can hold 0 or 0.0 and so reach the check for a quantity above zero.
    const Case cases[] = {
        {false, "", "Please provide input"},
        {false, "0", "Please provide input"}, // a whole-number field cannot take a lone 0
        {true, "0", "Please provide the quantity greater than zero"},
        {true, "0.0", "Please provide the quantity greater than zero"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The difference of the two addresses is the row's index, so the rows use products p0 to
        // p3 and none adds to a line left by the row before.
        ProductModel p = product(QStringLiteral("p%1").arg(&c - cases), 5);
        p.enablePartialQuantity = c.decimals;
        ProductBatchModel b = batch(QStringLiteral("b"), 5);
        b.enablePartialQuantity = c.decimals;
        const CartItemModel item = put(CartType::sales, p, b, 2);
        field->tap();
        typeQuantity(QString::fromLatin1(c.typed));
        pressUpdate();
        EXPECT_EQ(toasts.messages(), QStringList{QString::fromLatin1(c.message)});
        // The refused input leaves the 2 that put placed in the cart, and the dialog closes all
        // the same.
        EXPECT_EQ(quantityInCart(CartType::sales, item.id), Number(2));
        EXPECT_TRUE(waitUntil([&] { return field->dialog() == nullptr; }));
    }
}

TEST_F(CartItemQuantityTest, TheStockOfTheBatchBoundsASale)
{
    ProductModel phone = product(QStringLiteral("phone"), 300, true);
    // The batch has 3 in stock and the cart holds 1. Typing 3 gives 3 and not 1 + 3 = 4: the
    // dialog sets the quantity, it does not add to it.
    const CartItemModel item = put(CartType::sales, phone, batch(QStringLiteral("lot"), 300, 3), 1);
    field->tap();
    typeQuantity(QStringLiteral("3"));
    pressUpdate();
    EXPECT_EQ(quantityInCart(CartType::sales, item.id), Number(3));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Item added to cart.")});
    EXPECT_TRUE(waitUntil([&] { return field->dialog() == nullptr; }));

    toasts.clear();
    field->tap();
    // One more than the stock: the line stays at 3 and the toast says why.
    typeQuantity(QStringLiteral("4"));
    pressUpdate();
    EXPECT_EQ(quantityInCart(CartType::sales, item.id), Number(3));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Maximum stock added to cart.")});
    EXPECT_TRUE(waitUntil([&] { return field->dialog() == nullptr; }));
}

TEST_F(CartItemQuantityTest, AStockProductWithoutABatchIsNotRaised)
{
    ProductModel phone = product(QStringLiteral("phone"), 300, true);
    const CartItemModel item = put(CartType::sales, phone, batch(QStringLiteral("lot"), 300, 3), 1);
    // Replaces the field made by put with one that is given no batch. The line's batch has 3 in
    // stock, so 2 would fit, but the field itself has no stock to check against and must refuse.
    field = std::make_unique<CartItemCounterTextFieldWidget>(1, phone, std::nullopt, CartType::sales, Screen::Sales,
                                                             item, bloc);
    field->tap();
    typeQuantity(QStringLiteral("2"));
    pressUpdate();
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Maximum stock added to cart.")});
    EXPECT_EQ(quantityInCart(CartType::sales, item.id), Number(1));
}

TEST_F(CartItemQuantityTest, WholeUnitCartsTakeWholeNumbersOnly)
{
    ProductModel p = product(QStringLiteral("cable"), 4);
    p.enablePartialQuantity = true;
    ProductBatchModel b = batch(QStringLiteral("box"), 4);
    b.enablePartialQuantity = true;
    // Product and batch both allow partial quantities here, so the refusal of decimals has to come
    // from the purchase cart and not from their flags.
    const CartItemModel item = put(CartType::purchase, p, b, 1, std::nullopt);
    EXPECT_FALSE(field->acceptsDecimals());
    field->tap();
    typeQuantity(QStringLiteral("2.5"));
    // The point is refused while typing. The digits that got through do not matter, since
    // typeQuantity clears the input before the 6.
    EXPECT_FALSE(input()->text().contains(QLatin1Char('.')));
    typeQuantity(QStringLiteral("6"));
    pressUpdate();
    EXPECT_EQ(quantityInCart(CartType::purchase, item.id), Number(6));
    EXPECT_TRUE(quantityInCart(CartType::purchase, item.id).isInteger());

    // The walk-in sale of the same product takes decimals.
    put(CartType::guest_sales, p, b, 1);
    // The flags are the same as before; only the cart and the screen differ, and now decimals are
    // accepted.
    EXPECT_TRUE(field->acceptsDecimals());
}

TEST_F(CartItemQuantityTest, TheRepairJobDialogWaitsForTheSync)
{
    CartModel job = bloc.jobCart().value();
    // The job's id ends up in the address of the sync request, so it has to match the scripted
    // /jobs/cart/J1 below.
    job.job = QStringLiteral("J1");
    bloc.commitCartUpdate(job, CartType::job);
    ProductModel part = product(QStringLiteral("screen"), 40);
    ProductBatchModel parts = batch(QStringLiteral("parts"), 40);
    parts.itemsSold = 0;
    const CartItemModel item = put(CartType::job, part, parts, 1);
    CartModel answer = bloc.jobCart().value();
    // Puts a copy of the line with quantity 5 under the same id, so the server's answer agrees
    // with what will be typed.
    answer.items.insert(item.id, [&] {
        CartItemModel synced = item;
        synced.quantity = Number(5);
        return synced;
    }());
    // The test sets this text nowhere but in the answer, so finding it in the cart later proves
    // that the server's version was taken over and not just the local change.
    answer.reference = QStringLiteral("from the server");
    Json body;
    body["result"] = answer.toJson();
    ScriptedReply slow = ScriptedReply::json(200, QByteArray::fromStdString(body.dump()));
    // The delay keeps the request open long enough to see the field updating and the dialog still
    // showing.
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("PUT", "/jobs/cart/J1", slow);

    field->tap();
    typeQuantity(QStringLiteral("5"));
    pressUpdate();
    EXPECT_TRUE(field->isUpdating());
    ASSERT_NE(field->dialog(), nullptr);
    EXPECT_TRUE(field->dialog()->isVisible());
    // The dialog may close only after the answer, so the toast and the cart are read after this
    // wait.
    ASSERT_TRUE(waitUntil([&] { return field->dialog() == nullptr; }));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Item added to cart.")});
    EXPECT_EQ(bloc.jobCart().value().reference, QStringLiteral("from the server"));
    EXPECT_EQ(quantityInCart(CartType::job, item.id), Number(5));
}

TEST_F(CartItemQuantityTest, ThePictureFadesInOverThePlaceholder)
{
    // A small picture in one plain colour, encoded in memory and served by the test server, makes
    // the later pixel comparison exact.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    ScriptedReply pictureReply;
    pictureReply.body = png;
    pictureReply.contentType = "image/png";
    apiServer.on("GET", "/pictures/lot.png", pictureReply);
    // The shared cache is pointed at a directory under the fixture's home, so the picture has to
    // come from this test's server and not from an earlier download.
    NetworkImageCache::instance().setDiskCacheDirectory(home.filePath(QStringLiteral("pictures")));

    ProductModel phone = product(QStringLiteral("phone"), 300);
    ProductBatchModel lot = batch(QStringLiteral("lot"), 300);
    lot.image = apiServer.baseUrl() + QStringLiteral("/pictures/lot.png");
    auto tile = tileOf(line(phone, lot, 1));
    tile->show();
    auto *picture = tile->findChild<QWidget *>(QStringLiteral("cartItemPicture"));
    ASSERT_NE(picture, nullptr);
    // Loading and fading in are waited for separately: once loaded, the picture is still partly
    // see-through, and a grab before opacity 1.0 would mix red with the placeholder.
    ASSERT_TRUE(waitUntil([&] { return picture->property("pictureState").toString() == QLatin1String("loaded"); }));
    EXPECT_TRUE(waitUntil([&] { return picture->property("pictureOpacity").toDouble() == 1.0; }));
    EXPECT_EQ(picture->grab().toImage().pixelColor(35, 35), QColor(Qt::red));

    // A batch without a picture shows the placeholder, which also stands for a failed load.
    lot.image.reset();
    auto plain = tileOf(line(phone, lot, 1));
    auto *none = plain->findChild<QWidget *>(QStringLiteral("cartItemPicture"));
    // Read without any waiting, since with no address there is nothing to load and the state is
    // settled as soon as the tile is built.
    EXPECT_EQ(none->property("pictureState").toString(), QStringLiteral("failed"));
    EXPECT_NE(none->grab().toImage().pixelColor(35, 35), QColor(Qt::red));
}

TEST_F(CartItemQuantityTest, TheBubbleCountsTheItems)
{
    // The bubble is made while the cart is empty and never rebuilt, so each later text shows that
    // it follows the cart's stream.
    CartItemCountBubble bubble(bloc.salesCart());
    EXPECT_EQ(bubble.shownText(), QString());
    bloc.addToCart(line(product(QStringLiteral("a"), 1), batch(QStringLiteral("a1"), 1), 3), CartType::sales);
    ProductModel loose = product(QStringLiteral("b"), 1);
    bloc.addToCart(line(loose, batch(QStringLiteral("b1"), 1), 0.5), CartType::sales);
    // 3 and 0.5 are shown as 3: the half is neither displayed nor rounded up.
    EXPECT_EQ(bubble.shownText(), QStringLiteral("3"));
    bloc.addToCart(line(product(QStringLiteral("c"), 1), batch(QStringLiteral("c1"), 1), 97), CartType::sales);
    EXPECT_EQ(bubble.shownText(), QStringLiteral("99+"));
    EXPECT_EQ(CartItemCountBubble::countText(99), QStringLiteral("99"));
    // 99 still fits but 99.5 does not, so the limit is compared before the fraction is dropped;
    // otherwise this would read 99.
    EXPECT_EQ(CartItemCountBubble::countText(99.5), QStringLiteral("99+"));
    EXPECT_EQ(CartItemCountBubble::countText(0), QString());

    // The purchase cart received nothing, so its bubble stays blank although the sales cart is
    // over the limit.
    CartItemCountBubble emptyCart(bloc.purchaseCart());
    EXPECT_EQ(emptyCart.shownText(), QString());
}

TEST_F(CartItemQuantityTest, ALineListAsTheSalesCartShowsIt)
{
    // Only the area lives on the stack. It takes over the list through setWidget, and the layout
    // makes the tiles children of the list, so all of them are destroyed with the area.
    QScrollArea area;
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    ProductModel phone = product(QStringLiteral("phone"), 329.99, true);
    phone.name = QStringLiteral("Phone X Pro Max with a very long name that needs two lines to be shown in full");
    ProductBatchModel lot = batch(QStringLiteral("lot"), 329.99, 5);
    lot.condition = QStringLiteral("Refurbished");
    ProductModel cheese = product(QStringLiteral("cheese"), 12.5);
    cheese.name = QStringLiteral("Cheddar");
    cheese.enablePartialQuantity = true;
    ProductBatchModel wheel = batch(QStringLiteral("wheel"), 12.5);
    wheel.condition = QStringLiteral("New");
    // One whole and one partial quantity, with a long and a short name, put both kinds of line in
    // the same picture.
    for (const auto &[p, b, quantity] : {std::tuple{phone, lot, Number(2)}, std::tuple{cheese, wheel, Number(1.5)}}) {
        CartItemModel item = line(p, b, quantity);
        auto *note = new QLabel(QStringLiteral("Discount: £0.00"));
        note->setStyleSheet(QStringLiteral("color: #4caf50; font-size: 12px;"));
        auto *quantityField =
            new CartItemCounterTextFieldWidget(quantity.toDouble(), p, b, CartType::sales, Screen::Sales, item, bloc);
        // The quantity field is passed in as a finished widget, built from the same line as the
        // tile so that the two show the same quantity.
        layout->addWidget(new CartItemTile(
            item, [] {}, [] {}, nullptr, note, [] {}, nullptr, quantityField, false, poundStore()));
        if (p.id == QLatin1String("cheese")) {
            EXPECT_EQ(quantityField->text(), QStringLiteral("1.5"));
        }
    }
    // The stretch takes up the spare height, so two tiles stay at the top instead of being pulled
    // apart.
    layout->addStretch(1);
    area.setWidget(list);
    // Lets the list follow the area's width, so the tiles are laid out for the 720 set below.
    area.setWidgetResizable(true);
    area.resize(720, 360);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    saveScreenshot(&area, QStringLiteral("cart_item_tiles"));
}

} // namespace
} // namespace pos::test
