// The paged live grid over the document database emulator, followed by the real polling listener: its pages, the
// extra cell, tiles kept across changes, and its busy, empty and failure views.

#include "widget/grid/paged_live_grid.h"

#include "platform/document_listener.h"
#include "platform/live_query.h"
#include "support/run_task.h"
#include "support/session_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace pos::test {
namespace {

// Drives a PagedLiveGrid through a real polling listener, so every document a test writes or
// deletes has to come back through a poll before the grid shows it. The fixture owns the listener
// and counts the tiles built; each test seeds documents, opens a grid and waits on what the grid
// reports. Comparing that count and the tile pointers before and after a change shows which
// widgets were kept and which were built anew. The failure case sets up its own database and
// listener instead.
class PagedLiveGridTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the next line would still run and dereference the database.
        if (HasFatalFailure())
            return;
        queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);
    }

    // The two-digit padding makes text order equal number order: 2 gives "Business 02", which
    // sorts before "Business 10". This holds for counts up to 100.
    void writeBusinesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            write(QStringLiteral("Business/b%1").arg(i, 2, 10, QLatin1Char('0')),
                  Json{{"name", QStringLiteral("Business %1").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
        }
    }

    // The grid gets a bare pointer to the fixture's listener and a tile maker that captures the
    // fixture, so it must be destroyed before the fixture; a local in the test body is.
    std::unique_ptr<PagedLiveGrid> open(QSize size = QSize(1280, 720))
    {
        auto grid = std::make_unique<PagedLiveGrid>(
            queryListener.get(), DocumentQuery(QStringLiteral("Business")).orderedBy(QStringLiteral("name")),
            [this](const DocumentSnapshot &document, QWidget *parent) -> QWidget * {
                ++made;
                auto *tile = new QLabel(QString::fromStdString(document.data().value("name", std::string())), parent);
                tile->setObjectName(document.id());
                return tile;
            });
        grid->resize(size);
        grid->show();
        return grid;
    }

    // The cast is valid only for grids from open(), whose tiles are all QLabels.
    static QStringList names(const PagedLiveGrid &grid)
    {
        QStringList shown;
        for (QWidget *tile : grid.tiles())
            shown.append(static_cast<QLabel *>(tile)->text());
        return shown;
    }

    std::shared_ptr<PollingQueryListener> queryListener;
    int made = 0;
};

TEST_F(PagedLiveGridTest, ShowsFifteenTilesAndTheExtraCellThenTheRestWhenScrolledTo)
{
    // One more than the first page of 15, so exactly one document is left for the second page.
    writeBusinesses(16);
    // A small window: two columns, so the extra cell is out of view until scrolled to.
    auto grid = open(QSize(400, 500));
    EXPECT_EQ(grid->view(), PagedLiveGrid::View::busy);
    // (No model tester here: it would fetch the next page itself; the model has its own.)
    ASSERT_TRUE(waitUntil([&] { return grid->tiles().size() == 15; }));
    EXPECT_EQ(grid->view(), PagedLiveGrid::View::tiles);
    EXPECT_EQ(grid->columns(), 2);
    ASSERT_NE(grid->moreCell(), nullptr);
    EXPECT_TRUE(grid->moreCell()->isVisible());
    QWidget *first = grid->tiles().first();
    EXPECT_EQ(first->width(), first->height()) << "square cells";
    // Passes only if the full 300 ms go by without a sixteenth tile.
    EXPECT_FALSE(waitUntil([&] { return grid->tiles().size() > 15; }, std::chrono::milliseconds(300)))
        << "the next page waits until the cell is in view";

    auto *scroll = grid->findChild<QScrollArea *>(QStringLiteral("gridTiles"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return grid->tiles().size() == 16; }));
    EXPECT_EQ(names(*grid).last(), QStringLiteral("Business 15"));
    ASSERT_TRUE(waitUntil([&] { return grid->moreCell() == nullptr; }));
    // 15 and then 1: loading the second page rebuilt none of the first page's tiles.
    EXPECT_EQ(made, 16);
}

TEST_F(PagedLiveGridTest, AChangeReplacesOnlyItsTileAndADocumentThatLeavesIsDropped)
{
    writeBusinesses(3);
    auto grid = open();
    ASSERT_TRUE(waitUntil([&] { return grid->tiles().size() == 3 && grid->moreCell() == nullptr; }));
    EXPECT_EQ(grid->columns(), 6);
    // A QPointer turns null when its widget is deleted, so a replaced tile cannot pass the
    // comparison by a stale address.
    const QPointer<QWidget> firstTile = grid->tiles()[0];
    const QPointer<QWidget> lastTile = grid->tiles()[2];

    // The new name still sorts between "Business 00" and "Business 02", so the neighbours keep
    // their indexes.
    write(QStringLiteral("Business/b01"), Json{{"name", "Business 01 renamed"}});
    ASSERT_TRUE(waitUntil([&] { return names(*grid).contains(QStringLiteral("Business 01 renamed")); }));
    EXPECT_EQ(grid->tiles()[0], firstTile.data());
    EXPECT_EQ(grid->tiles()[2], lastTile.data());
    // Three tiles at first plus one for the renamed document.
    EXPECT_EQ(made, 4);

    runTask(database->deleteDocument(QStringLiteral("Business/b00")));
    ASSERT_TRUE(waitUntil([&] { return grid->tiles().size() == 2; }));
    EXPECT_EQ(names(*grid), (QStringList{"Business 01 renamed", "Business 02"}));
    // The same widget moved from index 2 to 1.
    EXPECT_EQ(grid->tiles()[1], lastTile.data());
}

TEST_F(PagedLiveGridTest, AnEmptyResultShowsTheEmptyViewAndAFailureItsText)
{
    auto grid = open();
    grid->setEmptyView([](QWidget *parent) {
        auto *prompt = new QLabel(QStringLiteral("Nothing yet"), parent);
        prompt->setObjectName(QStringLiteral("prompt"));
        return prompt;
    });
    ASSERT_TRUE(waitUntil([&] { return grid->view() == PagedLiveGrid::View::empty; }));
    EXPECT_NE(grid->findChild<QLabel *>(QStringLiteral("prompt")), nullptr);

    DocumentDatabaseOptions options;
    options.projectId = projectId;
    // Port 1 is expected to have no listener, so requests fail.
    options.emulatorHost = QStringLiteral("127.0.0.1:1");
    RestDocumentDatabase unreachable(options);
    PollingQueryListener failing(unreachable, kInterval);
    // Declared after the listener and the database, so it is destroyed before both.
    PagedLiveGrid broken(&failing, DocumentQuery(QStringLiteral("Business")).orderedBy(QStringLiteral("name")),
                         [](const DocumentSnapshot &, QWidget *parent) { return new QWidget(parent); });
    broken.show();
    ASSERT_TRUE(waitUntil([&] { return broken.view() == PagedLiveGrid::View::failure; }));
    EXPECT_FALSE(broken.failureText().isEmpty());
    EXPECT_EQ(broken.findChild<QLabel *>(QStringLiteral("gridFailureTitle"))->text(),
              QStringLiteral("Something went wrong !"));
}

} // namespace
} // namespace pos::test
