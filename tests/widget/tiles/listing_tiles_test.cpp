/*
 * Builds the listing tiles, margin bar, stat chips, section card and flow layout as real widgets
 * and checks them from outside, mostly through child widgets found by object name. The helper
 * functions fill product, sale and purchase models, the tests hand these to tile constructors, and
 * then read texts, colours, geometry or callback counts. Geometry is read only after a widget has
 * been shown or resized, because layouts place children then. Two pieces of state are shared by
 * the whole process: the image cache, which the image test points at its own directory, and the
 * tap sound, which a scoped counter replaces.
 */
#include "widget/tiles/app_section_card.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/flow_layout.h"
#include "widget/tiles/margin_bar_widget.h"
#include "widget/tiles/product_listing_item_tile.h"
#include "widget/tiles/return_product_listing_item_tile.h"
#include "widget/tiles/tile_colors.h"
#include "widget/tiles/tile_icons.h"

#include "platform/platform_helpers.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/controls/audio_feedback.h"
#include "widget/network_image.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace pos::test {
namespace {

// Tests vary only type, stock and barcode. The default barcode makes the barcode line appear, so a
// test that wants none has to pass an empty QString. The image is left unset, so a tile built from
// this has no address to load unless the test adds one.
ProductModel product(QString type, double stock, QString barcode = QStringLiteral("5012345678900"))
{
    ProductModel p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Refurbished handset 128 GB, graphite");
    p.type = std::move(type);
    p.remainingStock = stock;
    p.barcode = std::move(barcode);
    return p;
}

// A tap on the card at `point` (in the tile's coordinates), where the card's tap area receives it.
void tapCard(TileCard &tile, QPoint point, bool release = true)
{
    // QTest delivers the event straight to the widget it is given, without looking up what lies
    // under the point. The tap area therefore has to be addressed itself, with the point mapped
    // from the tile's coordinates into its own. With release set to false the press stays pending
    // and the caller must send the release.
    QWidget *area = tile.inkWell();
    QTest::mousePress(area, Qt::LeftButton, {}, area->mapFrom(&tile, point));
    if (release)
        QTest::mouseRelease(area, Qt::LeftButton, {}, area->mapFrom(&tile, point));
}

// A missing label gives a marker text instead of a null dereference, so the comparison fails with
// a readable message, and a missing label stays distinct from one with an empty text.
QString shownText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<ElidedLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<absent>");
}

TEST(ProductListingItemTile, StockLineByTypeAndStock)
{
    // NaN compares false with every number, so it can satisfy neither "above zero" nor "zero or
    // less". The table pins it to the out-of-stock line.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        QString type;
        double stock;
        QString text;
        QColor color;
    };
    // Type matching ignores case, as "product" and "service" show, and a service shows "Service"
    // whatever its stock. For stocked types anything not above zero is out of stock, including -3.
    // Whole amounts lose their decimals, so 5.0 reads "5" while 2.5 keeps its fraction.
    const QList<Row> rows = {
        {"Product", 5.0, "In stock 5", tileColors::green}, {"Product", 2.5, "In stock 2.5", tileColors::green},
        {"product", 0.0, "Out of stock", tileColors::red}, {"Product", -3, "Out of stock", tileColors::red},
        {"Product", nan, "Out of stock", tileColors::red}, {"Serialised Product", 1, "In stock 1", tileColors::green},
        {"Service", 5.0, "Service", getPrimaryColor()},    {"service", 0.0, "Service", getPrimaryColor()},
    };
    for (const Row &row : rows) {
        // The trace names the row in a failure message, as the expectations below are the same
        // lines of code for every row.
        SCOPED_TRACE((row.type + " " + QString::number(row.stock)).toStdString());
        ProductListingItemTile tile(product(row.type, row.stock), [] {});
        auto *stock = tile.findChild<ElidedLabel *>(QStringLiteral("productStock"));
        // ASSERT leaves the whole test, remaining rows included, before the null pointer is used
        // below. The EXPECT checks let the loop go on.
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->text(), row.text);
        EXPECT_EQ(stock->textColor(), row.color);
        EXPECT_TRUE(stock->font().bold());
    }
}

TEST(ProductListingItemTile, BarcodeLineOnlyWhenPresent)
{
    ProductListingItemTile with(product("Product", 1), [] {});
    EXPECT_EQ(shownText(&with, "productBarcode"), QStringLiteral("5012345678900"));

    ProductListingItemTile without(product("Product", 1, QString()), [] {});
    EXPECT_EQ(without.findChild<ElidedLabel *>(QStringLiteral("productBarcode")), nullptr);
    // Nothing stands in the barcode's place: the column holds the name and the stock line only.
    without.resize(500, 120);
    // Showing the tile activates its layout. Before that the labels have no meaningful geometry to
    // compare.
    without.show();
    const auto *name = without.findChild<ElidedLabel *>(QStringLiteral("productName"));
    const auto *stock = without.findChild<ElidedLabel *>(QStringLiteral("productStock"));
    ASSERT_TRUE(name && stock);
    // QRect::bottom() is top + height - 1, so a label directly under another one already gives a
    // difference of 1. The limit of 8 leaves room for spacing but not for an empty text line
    // between the two.
    EXPECT_LE(stock->geometry().top() - name->geometry().bottom(), 8);
}

TEST(ProductListingItemTile, LongNameIsCutAfterTwoLines)
{
    ProductModel p = product("Product", 1);
    // Twelve repeats of 23 characters, less the trailing space, make 275 characters, far more than
    // two lines hold at this tile width.
    p.name = QString("Very long product name ").repeated(12).trimmed();
    ProductListingItemTile tile(p, [] {});
    tile.resize(360, 130);
    tile.show();
    auto *name = tile.findChild<ElidedLabel *>(QStringLiteral("productName"));
    ASSERT_NE(name, nullptr);
    // text() must keep the full name even when the label is cut. Only displayedText() holds the
    // visible lines, joined by newlines, with the ellipsis character (U+2026) closing the last
    // one.
    EXPECT_EQ(name->text(), p.name);
    EXPECT_TRUE(name->isElided());
    const QStringList lines = name->displayedText().split('\n');
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
}

// The lines are laid out once a width and kept: a new text, a new font or another width lays them out again.
TEST(ElidedLabel, ANewTextFontOrWidthIsLaidOutAgain)
{
    const QString longText = QString("Very long product name ").repeated(12).trimmed();
    ElidedLabel label(QStringLiteral("Cable"), 2);
    label.resize(200, 60);
    EXPECT_EQ(label.displayedText(), QStringLiteral("Cable"));
    // The height of one line in the starting font is the yardstick for the checks below. Comparing
    // with exact multiples of it works only while the label adds no padding of its own to the
    // height.
    const int oneLine = label.heightForWidth(200);

    label.setText(longText);
    // No resize or show happens between setText and this query, so the label has to notice the
    // changed text by itself rather than rely on an event.
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.displayedText().split('\n').size(), 2);
    EXPECT_EQ(label.heightForWidth(200), 2 * oneLine);

    // Back to the short text: one line again, nothing cut.
    label.setText(QStringLiteral("Cable"));
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.heightForWidth(200), oneLine);

    label.setText(longText);
    const QString atNormalSize = label.displayedText();
    QFont larger = label.font();
    // This needs a default font sized in points, because pointSizeF() returns -1 for a font sized
    // in pixels.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label.setFont(larger);
    const QString atDoubleSize = label.displayedText();
    EXPECT_NE(atDoubleSize, atNormalSize);
    // Larger glyphs leave room for fewer characters in the same two lines of 200 pixels, so a
    // shorter string shows that the lines were cut anew and not reused.
    EXPECT_LT(atDoubleSize.size(), atNormalSize.size());
    // oneLine was measured in the smaller font, so two lines of the doubled font must be taller
    // than twice that value.
    EXPECT_GT(label.heightForWidth(200), 2 * oneLine);

    // A wider label shows more of the text.
    label.resize(400, 60);
    // Both sides use the doubled font, so the extra characters can come only from the width going
    // from 200 to 400.
    EXPECT_GT(label.displayedText().size(), atDoubleSize.size());
}

// Counts the tap sounds started while it lives.
struct TapSoundCounter
{
    int count = 0;
    // The installed function captures this, so the counter has to stay at one address for as long
    // as it is installed. It works as a scoped local and must not be copied or moved.
    TapSoundCounter()
    {
        setTapSound([this] { ++count; });
    }
    // Installing an empty function drops the captured pointer before the counter is gone, so a tap
    // in a later test cannot write to a dead object.
    ~TapSoundCounter() { setTapSound({}); }
};

TEST(ProductListingItemTile, CardTapAndButtonBothRunTheCallback)
{
    // Declared before the tile, so it is destroyed after it and outlives every tap the tile can
    // report.
    TapSoundCounter sounds;
    int taps = 0;
    ProductListingItemTile tile(product("Product", 1), [&] { ++taps; });
    tile.resize(500, 120);
    tile.show();
    auto *button = tile.findChild<QToolButton *>(QStringLiteral("addToCartButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Add to cart"));

    // The tile is 500 by 120, so this point is on the card body at half height.
    tapCard(tile, QPoint(200, 60));
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly 2, not 3, shows that a click on the button does not also count as a tap on the card
    // around it. The sound count below checks the same for the feedback.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(sounds.count, 2);
    // A press that is released outside the card is no tap.
    tapCard(tile, QPoint(200, 60), false);
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The test imitates this by addressing the tap area with x = 900, well beyond the tile's width
    // of 500.
    QTest::mouseRelease(tile.inkWell(), Qt::LeftButton, {}, tile.inkWell()->mapFrom(&tile, QPoint(900, 60)));
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(sounds.count, 2);
}

// The callback's exception has to be caught inside the tile, because Qt does not support
// exceptions passing through its event handling. Reaching a count of 2 shows that the second
// trigger still works after the first one threw.
TEST(ProductListingItemTile, ThrowingCallbackLeavesTheTileUsable)
{
    int taps = 0;
    ProductListingItemTile tile(product("Product", 1), [&] {
        ++taps;
        throw std::runtime_error("listing went away");
    });
    tile.resize(500, 120);
    tile.show();
    EXPECT_NO_THROW(tapCard(tile, QPoint(200, 60)));
    EXPECT_NO_THROW(
        QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("addToCartButton")), Qt::LeftButton));
    EXPECT_EQ(taps, 2);
}

// Always sets a barcode, unlike purchaseLine below, so tests of a purchase line's barcode must set
// it themselves. The image stays unset.
SaleModel saleLine(ProductUnitType unit, double sold, double returned)
{
    SaleModel line;
    line.name = QStringLiteral("Sold line");
    line.productUnitType = unit;
    line.quantitySold = sold;
    line.quantityReturned = returned;
    line.barcode = QStringLiteral("B-1");
    return line;
}

PurchaseModel purchaseLine(ProductUnitType unit, double purchased, double returned)
{
    PurchaseModel line;
    line.name = QStringLiteral("Purchased line");
    line.productUnitType = unit;
    // A purchase line keeps its purchased amount in quantitySold. The "Quantity Purchased" texts
    // expected further down come from this field.
    line.quantitySold = purchased;
    line.quantityReturned = returned;
    return line;
}

TEST(ListingTileImages, LoadedFromTheLineAddressThroughTheImageLoader)
{
    // An empty directory for this test, removed when the variable goes out of scope. Together with
    // clearing the memory cache it makes sure that the picture comes from the server and not from
    // an earlier load.
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    NetworkImageCache::instance().setDiskCacheDirectory(cache.path());
    NetworkImageCache::instance().clearMemory();
    RecordingHttpServer server;
    ASSERT_NE(server.start(), 0);
    // The PNG is encoded in memory, so the test needs no image file. The buffer writes into png
    // through a pointer, which is why png is declared first and outlives it.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ScriptedReply image;
    image.body = png;
    image.contentType = "image/png";
    server.on("GET", "/phone.png", image);
    server.on("GET", "/missing.png", ScriptedReply::json(404, R"({"message":"gone"})"));

    ProductModel p = product("Product", 1);
    // The base address already ends in a slash, so the file name is appended without one to match
    // the path registered above.
    p.image = server.baseUrl() + "phone.png";
    ProductListingItemTile tile(p, [] {});
    auto *shown = tile.findChild<NetworkImage *>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->address(), p.image);
    EXPECT_EQ(shown->fit(), NetworkImage::Fit::cover);
    // Loading finishes some time after the constructor returns, so the state is polled. The tile
    // has not been shown at this point, so loading must not depend on show().
    EXPECT_TRUE(waitUntil([&] { return shown->state() == NetworkImage::State::loaded; }));
    // The picture is 8 by 8, so this size comes from the tile's fixed image space and not from the
    // loaded image.
    EXPECT_EQ(shown->size(), QSize(100, 100));

    SaleModel line = saleLine(ProductUnitType::unit, 1, 0);
    line.image = server.baseUrl() + "missing.png";
    // The 404 reply must end in the failed state. The fit differs between the two tiles: the
    // product tile covers its space, the return tile fills it.
    ReturnProductListingItemTile failing(std::nullopt, line, std::nullopt, [] {});
    auto *missing = failing.findChild<NetworkImage *>();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->fit(), NetworkImage::Fit::fill);
    EXPECT_TRUE(waitUntil([&] { return missing->state() == NetworkImage::State::failed; }));
}

TEST(ReturnProductListingItemTile, QuantityLinesPerListing)
{
    struct Row
    {
        const char *name;
        std::optional<PurchaseModel> purchase;
        std::optional<SaleModel> sale;
        std::optional<CartType> cartType;
        QStringList lines;
    };
    // A unit line shows its own returned quantity, while kilogram, litre and pound lines show the
    // full amount as returned although quantityReturned is 0. Purchased units lose their fraction
    // (4.7 reads "4"), but a returned 0.5 keeps it. A purchased litre amount of 4.0 keeps its
    // decimal and reads "4.0". A buy-back sale has no quantity lines.
    const QList<Row> rows = {
        {"sales return, unit",
         std::nullopt,
         saleLine(ProductUnitType::unit, 3, 1),
         std::nullopt,
         {"Quantity Sold : 3", "Quantity Returned : 1"}},
        {"sales return, kilogram goes back whole",
         std::nullopt,
         saleLine(ProductUnitType::kilogram, 2.5, 0),
         std::nullopt,
         {"Quantity Sold : 2.5", "Quantity Returned : 2.5"}},
        {"purchase return, unit",
         purchaseLine(ProductUnitType::unit, 4.0, 1),
         std::nullopt,
         std::nullopt,
         {"Quantity Purchased : 4", "Quantity Returned : 1"}},
        {"purchase return, unit fraction dropped",
         purchaseLine(ProductUnitType::unit, 4.7, 0.5),
         std::nullopt,
         std::nullopt,
         {"Quantity Purchased : 4", "Quantity Returned : 0.5"}},
        {"purchase return, litre",
         purchaseLine(ProductUnitType::litre, 4.0, 0),
         std::nullopt,
         std::nullopt,
         {"Quantity Purchased : 4.0", "Quantity Returned : 4.0"}},
        {"purchase return, pound",
         purchaseLine(ProductUnitType::pound, 2.5, 0),
         std::nullopt,
         std::nullopt,
         {"Quantity Purchased : 2.5", "Quantity Returned : 2.5"}},
        {"buy-back sale", purchaseLine(ProductUnitType::unit, 1, 0), std::nullopt, CartType::saleback, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The same expectation is checked twice: on the static function, which needs no widget,
        // and then on the labels of a tile built from the same arguments.
        EXPECT_EQ(ReturnProductListingItemTile::quantityLines(row.purchase, row.sale, row.cartType), row.lines);
        ReturnProductListingItemTile tile(row.purchase, row.sale, row.cartType, [] {});
        QStringList shown;
        for (const char *name : {"quantitySold", "quantityPurchased", "quantityReturned"}) {
            if (auto *label = tile.findChild<ElidedLabel *>(QString::fromLatin1(name))) {
                EXPECT_TRUE(label->font().bold());
                shown.append(label->text());
            }
        }
        QStringList expected = row.lines;
        // Labels are collected in the order of the names above, not in layout order. Equal counts
        // plus a contains check for each line therefore compare the two lists without regard to
        // order.
        EXPECT_EQ(shown.size(), expected.size());
        for (const QString &line : expected)
            EXPECT_TRUE(shown.contains(line)) << line.toStdString();
    }
}

TEST(ReturnProductListingItemTile, ImageNameAndBarcodeOfTheGivenLine)
{
    PurchaseModel purchase = purchaseLine(ProductUnitType::unit, 1, 0);
    purchase.image = QStringLiteral("http://127.0.0.1:9/p.png");
    purchase.barcode = QString();
    SaleModel sale = saleLine(ProductUnitType::unit, 1, 0);
    sale.image = QStringLiteral("http://127.0.0.1:9/s.png");

    // With both lines present the purchase line's image wins. The sale line's image is used once
    // the purchase has none, and with neither line the result is empty.
    EXPECT_EQ(ReturnProductListingItemTile::imageOf(purchase, sale), purchase.image);
    purchase.image = QString();
    EXPECT_EQ(ReturnProductListingItemTile::imageOf(purchase, sale), sale.image);
    EXPECT_EQ(ReturnProductListingItemTile::imageOf(std::nullopt, std::nullopt), QString());

    // A buy-back-sale tile: image space, name and barcode only.
    PurchaseModel pledged = purchaseLine(ProductUnitType::unit, 1, 0);
    pledged.barcode = QStringLiteral("PL-7");
    ReturnProductListingItemTile tile(pledged, std::nullopt, CartType::saleback, [] {});
    EXPECT_EQ(shownText(&tile, "lineName"), QStringLiteral("Purchased line"));
    EXPECT_EQ(shownText(&tile, "lineBarcode"), QStringLiteral("PL-7"));
    // The buy-back-sale tile keeps an empty widget of the usual 100 by 100 image size and creates
    // no image widget at all.
    const auto *space = tile.findChild<QWidget *>(QStringLiteral("lineImageSpace"));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->size(), QSize(100, 100));
    EXPECT_EQ(tile.findChild<QWidget *>(QStringLiteral("lineImage")), nullptr);

    // An empty barcode gives no barcode line.
    ReturnProductListingItemTile noBarcode(purchase, std::nullopt, std::nullopt, [] {});
    EXPECT_EQ(noBarcode.findChild<ElidedLabel *>(QStringLiteral("lineBarcode")), nullptr);
}

TEST(ReturnProductListingItemTile, TapRunsTheCallback)
{
    // One tap on the card and one click on the button must give exactly 2 calls.
    int taps = 0;
    ReturnProductListingItemTile tile(std::nullopt, saleLine(ProductUnitType::unit, 2, 0), std::nullopt,
                                      [&] { ++taps; });
    tile.resize(500, 140);
    tile.show();
    tapCard(tile, QPoint(250, 20));
    QTest::mouseClick(tile.findChild<QToolButton *>(QStringLiteral("addToCartButton")), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
}

TEST(MarginBarWidget, MarginBarAndRating)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        double cost;
        double price;
        double margin;
        int bar;
        QString label;
        QColor color;
    };
    // Margin is (price - cost) / price * 100, so 55 against 100 gives 45. The bar is that value
    // rounded and held within 0 to 100, which turns -20 into 0 and 150 into 100. A price of zero,
    // a NaN or an infinity gives a margin of 0 instead of an undefined result. The rows pin two
    // rating limits closely: 31 is still "Average", and 20 is "Not Great" where 19 is "Poor".
    const QList<Row> rows = {
        {40, 100, 60, 60, "Excellent", tileColors::green},
        {55, 100, 45, 45, "Good", tileColors::lightGreen},
        {65, 100, 35, 35, "Average", tileColors::darkYellow},
        {69, 100, 31, 31, "Average", tileColors::darkYellow},
        // Rounded for the bar, rated before rounding: 30.5 is below 31.
        {69.5, 100, 30.5, 31, "Not Great", tileColors::orange},
        {80, 100, 20, 20, "Not Great", tileColors::orange},
        {81, 100, 19, 19, "Poor", tileColors::red},
        {120, 100, -20, 0, "Poor", tileColors::red},
        {-50, 100, 150, 100, "Excellent", tileColors::green},
        {10, 0, 0, 0, "Poor", tileColors::red},
        {nan, 100, 0, 0, "Poor", tileColors::red},
        {10, inf, 0, 0, "Poor", tileColors::red},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((QString::number(row.cost) + " / " + QString::number(row.price)).toStdString());
        MarginBarWidget widget(row.cost, row.price);
        // margin() stays unrounded and unclamped, so it can be negative or above 100 while the bar
        // and the percentage text cannot.
        EXPECT_DOUBLE_EQ(widget.margin(), row.margin);
        EXPECT_EQ(widget.barPercentage(), row.bar);
        EXPECT_EQ(widget.marginLabel(), row.label);
        EXPECT_EQ(widget.marginColor(), row.color);
        const auto *percent = widget.findChild<QLabel *>(QStringLiteral("marginPercentage"));
        const auto *rating = widget.findChild<QLabel *>(QStringLiteral("marginRating"));
        ASSERT_TRUE(percent && rating);
        EXPECT_EQ(percent->text(), QString::number(row.bar) + "%");
        EXPECT_EQ(rating->text(), QStringLiteral("Margin \u2013 ") + row.label);
    }
    // A half rounds up, 60.5 to 61. A value just below zero must still give 0, not -1.
    EXPECT_EQ(MarginBarWidget::barPercentageOf(60.5), 61);
    EXPECT_EQ(MarginBarWidget::barPercentageOf(-0.5), 0);
}

TEST(AppSectionCard, HeaderDividerAndWrappingBody)
{
    // The chips and the header are created without a parent. The card takes them in as children
    // and so deletes them with itself.
    QList<QWidget *> chips;
    const QStringList labels = {"Overdue", "Pending", "On hold", "Completed", "Cancelled"};
    const QList<QColor> colors = {tileColors::red, tileColors::blueGrey, tileColors::orange, tileColors::green,
                                  tileColors::grey};
    for (int i = 0; i < labels.size(); ++i)
        chips.append(
            new StatChip(labels[i], QString::number(i), colors[i], tileIcon(TileIcon::cartCheckout, Qt::black)));
    auto *header = new SectionHeader(QStringLiteral("Jobs by status"), tileIcon(TileIcon::cartCheckout, Qt::black));
    AppSectionCard card(chips, 12, 8, header);
    EXPECT_EQ(card.header()->title(), QStringLiteral("Jobs by status"));
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("appSectionCardDivider")), nullptr);

    card.resize(900, 200);
    card.show();
    // Lets pending layout requests run, so the positions read below are final.
    QApplication::processEvents();
    // The chips are no Q_OBJECT classes: find them by name.
    QList<QWidget *> shown = card.findChildren<QWidget *>(QStringLiteral("statChip"));
    ASSERT_EQ(shown.size(), 5);
    for (const QWidget *chip : shown)
        EXPECT_EQ(chip->geometry().top(), shown.first()->geometry().top());

    // Narrower than the chips: they wrap onto further lines, still inside the body's inset.
    card.resize(260, 400);
    QApplication::processEvents();
    // Each distinct top is one line of chips, so more than one entry means that they wrapped. The
    // chip pointers stay usable because a resize moves the same widgets.
    QSet<int> tops;
    for (const QWidget *chip : shown) {
        tops.insert(chip->geometry().top());
        EXPECT_GE(chip->geometry().left(), 12);
    }
    EXPECT_GT(tops.size(), 1);
}

TEST(StatChip, ZeroValueStillShowsIconLabelAndValue)
{
    StatChip chip(QStringLiteral("Overdue"), QStringLiteral("0"), tileColors::red,
                  tileIcon(TileIcon::deleteOutline, Qt::black));
    // isVisible() is true only once the widget and its ancestors are shown, so the visibility
    // checks below need this call.
    chip.show();
    const auto *icon = chip.findChild<QLabel *>(QStringLiteral("statChipIcon"));
    const auto *label = chip.findChild<QLabel *>(QStringLiteral("statChipLabel"));
    const auto *value = chip.findChild<QLabel *>(QStringLiteral("statChipValue"));
    ASSERT_TRUE(icon && label && value);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Overdue"));
    EXPECT_EQ(value->text(), QStringLiteral("0"));
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(value->font().weight(), QFont::ExtraBold);
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    // The icon is drawn in the chip's colour.
    const QImage image = icon->pixmap().toImage();
    // Edge pixels are partly transparent, so only nearly opaque ones are compared. QColor built
    // from a pixel drops the alpha, which leaves a plain colour comparison. One matching pixel is
    // enough, and it proves recolouring because the icon was passed in black.
    bool tinted = false;
    for (int y = 0; y < image.height() && !tinted; ++y)
        for (int x = 0; x < image.width() && !tinted; ++x)
            tinted = qAlpha(image.pixel(x, y)) > 200 && QColor(image.pixel(x, y)).rgb() == tileColors::red.rgb();
    EXPECT_TRUE(tinted);
}

TEST(ListingTiles, Screenshot)
{
    QWidget window;
    window.setObjectName(QStringLiteral("tilesWindow"));
    // The selector names the window's object name, so the background does not spread to the tiles
    // inside it.
    window.setStyleSheet(QStringLiteral("QWidget#tilesWindow { background: #F5F5F5; }"));
    // The layout is installed on the window, so each widget added becomes its child and is deleted
    // with it.
    auto *grid = new QGridLayout(&window);
    grid->addWidget(new ProductListingItemTile(product("Product", 2.5), [] {}), 0, 0);
    grid->addWidget(new ProductListingItemTile(product("Product", 0, QString()), [] {}), 0, 1);
    ProductModel service = product("Service", 0);
    service.name = QStringLiteral("Screen repair labour");
    grid->addWidget(new ProductListingItemTile(service, [] {}), 0, 2);
    grid->addWidget(
        new ReturnProductListingItemTile(std::nullopt, saleLine(ProductUnitType::unit, 3, 1), std::nullopt, [] {}), 1,
        0);
    grid->addWidget(
        new ReturnProductListingItemTile(purchaseLine(ProductUnitType::litre, 4, 0), std::nullopt, std::nullopt, [] {}),
        1, 1);
    grid->addWidget(new ReturnProductListingItemTile(purchaseLine(ProductUnitType::unit, 1, 0), std::nullopt,
                                                     CartType::saleback, [] {}),
                    1, 2);
    grid->addWidget(new MarginBarWidget(40, 100), 2, 0);
    grid->addWidget(new MarginBarWidget(69.5, 100), 2, 1);
    grid->addWidget(new MarginBarWidget(120, 100), 2, 2);
    QList<QWidget *> chips = {
        new StatChip("Overdue", "2", tileColors::red, tileIcon(TileIcon::deleteOutline, Qt::black)),
        new StatChip("Pending", "5", tileColors::blueGrey, tileIcon(TileIcon::cartCheckout, Qt::black)),
        new StatChip("On hold", "0", tileColors::orange, tileIcon(TileIcon::addShoppingCart, Qt::black)),
        new StatChip("Completed", "12", tileColors::green, tileIcon(TileIcon::cartCheckout, Qt::black)),
    };
    grid->addWidget(new AppSectionCard(
                        chips, 12, 8, new SectionHeader("Jobs by status", tileIcon(TileIcon::cartCheckout, Qt::black))),
                    3, 0, 1, 3);
    // Row 4 holds no widget. Giving it the stretch makes it take the spare height, so the rows
    // above are not pulled apart.
    grid->setRowStretch(4, 1);
    window.resize(1280, 720);
    window.show();
    QApplication::processEvents();
    // Nothing is compared with a reference picture. The test fails only if no screenshot could be
    // saved, reported as an empty result.
    EXPECT_FALSE(saveScreenshot(&window, QStringLiteral("listing_tiles")).isEmpty());
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// The category grid's tiles line up in equal columns whatever their names: as many columns of at least the minimum
// as fit, every tile a column wide.
TEST(FlowLayoutColumns, UniformColumnsGiveEveryTileOneWidth)
{
    // With a minimum of 280 and gaps of 8, two columns need 568 and three need 856. So 600 holds
    // two, 900 holds three and 300 only one.
    for (const auto &[width, columns] : {std::pair{600, 2}, std::pair{900, 3}, std::pair{300, 1}}) {
        SCOPED_TRACE(width);
        QWidget grid;
        auto *flow = new FlowLayout(&grid, 8, 8);
        flow->setUniformColumns(280);
        QList<ProductListingItemTile *> tiles;
        // The names differ widely in length, so tiles sized by their content would come out with
        // different widths.
        for (const char *name : {"A", "Handset with a very long name indeed", "Mid-length name", "B"}) {
            ProductModel named = product(QStringLiteral("Product"), 1);
            named.name = QString::fromLatin1(name);
            auto *tile = new ProductListingItemTile(named, [] {});
            tiles.append(tile);
            flow->addWidget(tile);
        }
        grid.resize(width, 800);
        grid.show();
        QApplication::processEvents();
        const int column = flow->columnWidth(width);
        // The gaps are taken off before dividing: (600 - 8) / 2 = 296 and (900 - 16) / 3 = 294,
        // with the remainder dropped.
        EXPECT_EQ(column, (width - (columns - 1) * 8) / columns);
        for (ProductListingItemTile *tile : tiles)
            EXPECT_EQ(tile->width(), column) << tile->product().name.toStdString();
        // With n columns the tile at index n is the first of the second line. Four tiles and at
        // most three columns keep the index valid.
        EXPECT_EQ(tiles.at(columns)->x(), tiles.at(0)->x()) << "the next line starts at the left";
    }
}

} // namespace
} // namespace pos::test
