// The suggestion field (answers that arrive late or out of order, the highlight, choosing) and the picture viewer
// (a picture from a loopback server, the placeholder, zoom limits).

#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/picture_viewer.h"
#include "widget/controls/suggestion_field.h"
#include "widget/network_image.h"

#include "support/recording_http_server.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCompleter>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace pos {
namespace {

// Typing two letters starts two lookups whose answers arrive in reverse order; the list must keep
// the answer to the text now in the field. The same field is then used to choose by keyboard and
// to empty the text.
TEST(SuggestionFieldTest, OnlyTheNewestTextsSuggestionsShowAndAChoiceFillsTheField)
{
    QStringList asked;
    // The first text's answer comes last.
    SuggestionField field([&](QString text) -> QCoro::Task<QStringList> {
        asked.append(text);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(text.size() == 1 ? 300ms : 20ms);
        // The timer lives in the coroutine's frame, so it stays alive while the lookup is
        // suspended here.
        co_await timer;
        co_return QStringList{text, text + QStringLiteral("nes"), QStringLiteral("i") + text};
    });
    field.resize(300, 40);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, "Ph");
    // Both texts are recorded without any waiting, because a QCoro task runs up to its first
    // suspension as soon as it is called, and the field asks once per letter.
    EXPECT_EQ(asked, QStringList({"P", "Ph"}));
    ASSERT_TRUE(test::waitUntil([&] { return field.isPopupVisible(); }));
    // Outlasts the 300 ms answer to "P". Without this pause the next check would pass before the
    // stale answer had a chance to replace the list.
    QTest::qWait(400);
    EXPECT_EQ(field.suggestions(), QStringList({"Ph", "Phnes", "iPh"}));
    // The popup is 200 pixels high although it holds just three rows.
    EXPECT_EQ(field.completer()->popup()->height(), 200);

    QString chosen;
    QObject::connect(&field, &SuggestionField::chosen, [&](const QString &text) { chosen = text; });
    // No row is current at first: one Down reaches "Ph", the second reaches "Phnes", and Return
    // takes that one.
    QTest::keyClick(field.completer()->popup(), Qt::Key_Down);
    QTest::keyClick(field.completer()->popup(), Qt::Key_Down);
    QTest::keyClick(field.completer()->popup(), Qt::Key_Return);
    EXPECT_EQ(chosen, "Phnes");
    EXPECT_EQ(field.text(), "Phnes");

    // Emptied: nothing is asked and nothing offered.
    field.clear();
    // The letter is typed and removed again, so its 300 ms lookup is still pending when the field
    // becomes empty. The last text asked stays "a", which shows that the empty text was not passed
    // on.
    QTest::keyClick(&field, Qt::Key_A);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(asked.last(), "a");
    QTest::qWait(400);
    EXPECT_TRUE(field.suggestions().isEmpty());
    EXPECT_FALSE(field.isPopupVisible());
}

// Looks at the painted pixels of one row, since a name drawn twice, once plain and once
// highlighted, would not show in the model's data.
TEST(SuggestionFieldTest, EachSuggestionIsDrawnOnceInItsHighlight)
{
    SuggestionField field([](QString) -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("Nimbus")}; });
    field.resize(300, 40);
    field.show();
    field.setFocus();
    // The lookup returns "Nimbus" for each prefix too, but the highlight covers the full name only
    // once all six letters are typed.
    QTest::keyClicks(&field, "Nimbus");
    ASSERT_TRUE(test::waitUntil([&] { return field.isPopupVisible() && field.suggestions().size() == 1; }));
    QAbstractItemView *popup = field.completer()->popup();
    const QRect row = popup->visualRect(popup->model()->index(0, 0));
    ASSERT_FALSE(row.isEmpty());
    // The whole name is the typed text, so every stroke of it is red: a dark stroke is a second, plain copy.
    const QImage picture = popup->viewport()->grab(row).toImage();
    int red = 0;
    int dark = 0;
    // Inside the row's frame, where only the name is drawn.
    for (int y = 3; y < picture.height() - 3; ++y) {
        for (int x = 4; x < picture.width() - 4; ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Just clearly red and clearly dark pixels are counted. A blended edge such as (255,
            // 180, 180) falls into neither group, so smoothed glyph edges don't disturb the
            // result.
            if (pixel.red() > 150 && pixel.green() < 120 && pixel.blue() < 120)
                ++red;
            else if (pixel.red() < 100 && pixel.green() < 100 && pixel.blue() < 100)
                ++dark;
        }
    }
    // Guards the check after it: a row with no text at all would also have no dark pixels.
    EXPECT_GT(red, 0);
    EXPECT_EQ(dark, 0);
}

TEST(SuggestionFieldTest, AnswersStillOnTheirWayAfterAChoiceAreNotShown)
{
    // The third letter's answer is slow.
    SuggestionField field([&](QString text) -> QCoro::Task<QStringList> {
        QTimer timer;
        timer.setSingleShot(true);
        // Three letters take 300 ms and shorter texts 10 ms, which leaves time to choose from the
        // list of "Ph" before "Pho" is answered.
        timer.start(text.size() == 3 ? 300ms : 10ms);
        co_await timer;
        co_return QStringList{text, text + QStringLiteral("ne")};
    });
    field.resize(300, 40);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, "Ph");
    ASSERT_TRUE(test::waitUntil([&] { return field.suggestions().size() == 2 && field.isPopupVisible(); }));
    QTest::keyClick(&field, Qt::Key_O);
    // Chosen from the list of "Ph" while "Pho" is still being asked.
    QTest::keyClick(field.completer()->popup(), Qt::Key_Down);
    QTest::keyClick(field.completer()->popup(), Qt::Key_Down);
    QTest::keyClick(field.completer()->popup(), Qt::Key_Return);
    EXPECT_EQ(field.text(), "Phne");
    // Waits past the 300 ms answer to "Pho", which must neither reopen the list nor change the
    // chosen text.
    QTest::qWait(450);
    EXPECT_FALSE(field.isPopupVisible());
    EXPECT_EQ(field.text(), "Phne");
}

// The popup is a window of its own, so Qt does not move it along with the field. Each way the
// field can shift on screen is tried in turn, and the list has to follow.
TEST(SuggestionFieldTest, TheListStaysUnderTheFieldWhenTheWindowMovesResizesOrThePageScrolls)
{
    // A field in a scrolling page, below a header that can grow.
    QWidget window;
    auto *scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *header = new QWidget(page);
    header->setFixedHeight(40);
    column->addWidget(header);
    auto *field = new SuggestionField(
        [](QString text) -> QCoro::Task<QStringList> {
            co_return QStringList{text, text + QStringLiteral("one")};
        },
        page);
    column->addWidget(field);
    auto *rest = new QWidget(page);
    // Makes the page much taller than the 640 pixel window, so that the scroll bar has room for
    // the later move to 90.
    rest->setFixedHeight(1500);
    column->addWidget(rest);
    scroll->setWidget(page);
    (new QVBoxLayout(&window))->addWidget(scroll);
    window.resize(1100, 640);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    QTest::keyClicks(field, "Ph");
    QAbstractItemView *popup = field->completer()->popup();
    ASSERT_TRUE(test::waitUntil([&] { return field->isPopupVisible(); }));
    // Worked out afresh at each call from the field's current place: its lower left corner in
    // screen coordinates, its width, and the list's height of 200.
    const auto underField = [&] {
        return QRect(field->mapToGlobal(QPoint(0, field->height())), QSize(field->width(), 200));
    };
    EXPECT_TRUE(test::waitUntil([&] { return popup->geometry() == underField(); }))
        << "list at (" << popup->x() << ", " << popup->y() << ") " << popup->width() << " wide";

    // The changes add up, as none is undone. Raising the header from 40 to 150 pushes the field
    // down by 110, and scrolling to 90 then brings it up by 90.
    const QList<QPair<const char *, std::function<void()>>> changes{
        {"window moved", [&] { window.move(140, 60); }},
        {"field pushed down by its header", [&] { header->setFixedHeight(150); }},
        {"page scrolled", [&] { scroll->verticalScrollBar()->setValue(90); }},
        {"window resized", [&] { window.resize(1280, 720); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        const QRect before = underField();
        change();
        // Layout and window moves may take effect only after events are processed. Waiting for the
        // field itself to move first keeps the next check from comparing the list with the old
        // position.
        ASSERT_TRUE(test::waitUntil([&] { return underField() != before; })) << "the change moves the field";
        EXPECT_TRUE(test::waitUntil([&] { return popup->geometry() == underField(); }))
            << "list at (" << popup->x() << ", " << popup->y() << ") " << popup->width() << " wide, field's bottom at ("
            << underField().x() << ", " << underField().y() << ") " << underField().width() << " wide";
        EXPECT_TRUE(field->isPopupVisible());
    }
    test::saveScreenComposite(&window, QStringLiteral("suggestion_list_after_a_move"));

    // A page put away takes its list with it.
    page->hide();
    EXPECT_TRUE(test::waitUntil([&] { return !field->isPopupVisible(); }));
}

TEST(SuggestionFieldTest, EveryOccurrenceOfTheTypedTextIsHighlighted)
{
    using Parts = QList<QPair<QString, bool>>;
    // Matching ignores case, but each part keeps the spelling of the source: "pho" marks "Pho" as
    // well as "pho", with the plain "ne " between them.
    EXPECT_EQ(SuggestionField::highlightParts("Phone pho", "pho"),
              Parts({{"Pho", true}, {"ne ", false}, {"pho", true}}));
    EXPECT_EQ(SuggestionField::highlightParts("Cases", "x"), Parts({{"Cases", false}}));
    // An empty search text matches nothing and gives one plain part, the same as a text that isn't
    // found.
    EXPECT_EQ(SuggestionField::highlightParts("Cases", ""), Parts({{"Cases", false}}));
    // Adjacent matches stay separate parts and are not merged into one "aaa".
    EXPECT_EQ(SuggestionField::highlightParts("aaa", "a"), Parts({{"a", true}, {"a", true}, {"a", true}}));
}

// Encodes a plain blue picture in memory, so the server can deliver a real PNG of a known size
// without a file on disk.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(PictureViewerTest, ShowsThePictureZoomsWithinLimitsAndFallsBackToThePlaceholder)
{
    QTemporaryDir cache;
    // The image cache is one instance shared by the whole process. Its memory is emptied and its
    // disk store pointed at a fresh directory before any viewer exists, so that pictures have to
    // come from this test's server.
    NetworkImageCache::instance().clearMemory();
    NetworkImageCache::instance().setDiskCacheDirectory(cache.path());
    test::RecordingHttpServer server;
    ASSERT_NE(server.start(), 0);
    test::ScriptedReply picture;
    picture.body = png({40, 20});
    picture.contentType = "image/png";
    server.on("GET", "/p.png", picture);
    server.on("GET", "/missing.png", test::ScriptedReply::json(404, R"({"result":"gone"})"));

    PictureViewer viewer(server.baseUrl() + "p.png");
    viewer.resize(400, 300);
    viewer.show();
    ASSERT_TRUE(test::waitUntil([&] { return viewer.hasPicture(); }));
    auto *shown = viewer.findChild<QLabel *>("viewerPicture");
    EXPECT_EQ(shown->pixmap().size(), QSize(40, 20));
    // One press of Plus takes the zoom from 1 to 1.25, and the 40 by 20 picture is drawn at 50 by
    // 25.
    QTest::keyClick(&viewer, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(viewer.zoom(), 1.25);
    EXPECT_EQ(shown->pixmap().size(), QSize(50, 25));
    // Values outside the range are clamped rather than refused: 100 ends at the maximum and 0 at
    // the minimum, so the picture can't be scaled away to nothing.
    viewer.setZoom(100);
    EXPECT_DOUBLE_EQ(viewer.zoom(), PictureViewer::kMaximumZoom);
    viewer.setZoom(0);
    EXPECT_DOUBLE_EQ(viewer.zoom(), PictureViewer::kMinimumZoom);
    // Starts from the minimum zoom left by the step before, so reaching 1.0 shows that the key
    // really resets it.
    QTest::keyClick(&viewer, Qt::Key_0);
    EXPECT_DOUBLE_EQ(viewer.zoom(), 1.0);

    PictureViewer missing(server.baseUrl() + "missing.png");
    ASSERT_TRUE(test::waitUntil([&] { return missing.isShowingPlaceholder(); }));
    EXPECT_FALSE(missing.hasPicture());
    // The placeholder is put into the same label as a loaded picture, so a pixmap in that label
    // doesn't prove a load; hasPicture() tells the two apart.
    const QImage placeholder = missing.findChild<QLabel *>("viewerPicture")->pixmap().toImage();
    ASSERT_FALSE(placeholder.isNull());
    // The application's one placeholder picture, not a look of the viewer's own.
    EXPECT_EQ(placeholder.pixelColor(2, 2), FixedSizeNetworkImage::placeholderPicture().toImage().pixelColor(2, 2));
}

} // namespace
} // namespace pos
