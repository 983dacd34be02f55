// The paged grid over a small list served by a loopback server through the application's own request core (its
// headers, reply limits and status mapping): the first page's states, the newest reply winning, load-more and its
// failures, button cells.

#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include "platform/platform_helpers.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"
#include "support/run_task.h"
#include "util/api/api_core.h"
#include "util/toast.h"
#include "widget/pickers/picker_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include "model/json.h"
#include <gtest/gtest.h>

namespace pos {
namespace {

// A page of the list, as every endpoint operation asks for one.
QCoro::Task<ApiResponse> getItems(int page)
{
    return api::_makeRequest(Request::get, QStringLiteral("items?page=%1").arg(page));
}

QList<GridRow> rowsOf(const Json &items)
{
    QList<GridRow> rows;
    for (const Json &item : items)
        rows.append({QString::fromStdString(item.at("_id").get<std::string>()),
                     {QString::fromStdString(item.at("name").get<std::string>()), QStringLiteral("Open")}});
    return rows;
}

class ItemsSource : public PagedGridSource
{
public:
    explicit ItemsSource(const Json &firstItems)
        : PagedGridSource({{QStringLiteral("name"), QStringLiteral("Name"), 120, 200},
                           {QStringLiteral("open"), QStringLiteral("Open"), 100}})
    {
        setFirstPage(rowsOf(firstItems));
    }

    void activate(int row, const QString &key) override { activated.append(PagedGridSource::row(row).id + key); }
    QStringList activated;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override { return getItems(page); }
    Page readPage(const JsonValue &data) override
    {
        return {rowsOf(data.get().at("items")), data.get().at("page").get<int>()};
    }
    QVariant cellData(int row, int column, int role) const override
    {
        if (role == ButtonRole)
            return column == 1;
        return PagedGridSource::cellData(row, column, role);
    }
};

// Rows with a widget cell each, which a local filter picks again.
class FilteredItemsSource : public PagedGridSource
{
public:
    explicit FilteredItemsSource(const Json &firstItems)
        : PagedGridSource({{QStringLiteral("name"), QStringLiteral("Name"), 120, 200},
                           {QStringLiteral("open"), QStringLiteral("Open"), 100, 0, Qt::AlignLeft, true}})
    {
        setFirstPage(rowsOf(firstItems));
    }

    QWidget *cellWidget(int row, const QString &, QWidget *parent) override
    {
        ++made;
        return new QPushButton(PagedGridSource::row(row).id, parent);
    }
    int made = 0;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override { return getItems(page); }
    Page readPage(const JsonValue &) override { return {}; }
};

Json items(int from, int count)
{
    Json list = Json::array();
    for (int i = from; i < from + count; ++i)
        list.push_back({{"_id", "i" + std::to_string(i)}, {"name", "Item " + std::to_string(i)}});
    return list;
}

QByteArray itemsPage(const Json &list, int next)
{
    return QByteArray::fromStdString(Json({{"result", {{"items", list}, {"page", next}}}}).dump());
}

// The backend on a loopback server, no signed-in cloud user and no staff token (the pickers' set-up).
class PagedGridTest : public test::PickerTest
{
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        setToastSink(&toasts);
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        PickerTest::TearDown();
    }

    // `page` tells two loads' requests apart at the server, which may get them in either order.
    void load(PagedGridHolder &holder, int page = 0)
    {
        holder.load([page] { return getItems(page); },
                    [](const JsonValue &data) -> PagedGridSource * {
                        const Json &list = data.get().at("items");
                        return list.empty() ? nullptr : new ItemsSource(list);
                    });
    }
    static QString shown(QWidget *holder, const char *name)
    {
        auto *label = holder->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(holder) ? label->text() : QStringLiteral("<none>");
    }

    test::RecordingToastSink toasts;
};

TEST_F(PagedGridTest, TheFirstPageShowsBusyThenFailureEmptyOrRows)
{
    PagedGridHolder holder;
    holder.resize(600, 400);
    holder.show();
    struct Case
    {
        const char *name;
        test::ScriptedReply reply;
        const char *title;
        const char *message;
        const char *empty;
    };
    test::ScriptedReply notJson;
    notJson.body = "<html>";
    notJson.contentType = "text/html";
    const Case cases[] = {
        {"refusal", test::ScriptedReply::json(404, R"({"result":"No such store"})"), "Something went wrong !",
         "No such store", "<none>"},
        {"not json", notJson, "Something went wrong !", nullptr, "<none>"},
        {"empty", test::ScriptedReply::json(200, itemsPage(Json::array(), 1)), "<none>", "<none>",
         "No data present for selected duration !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        apiServer.on("GET", "/items", c.reply);
        load(holder);
        EXPECT_TRUE(holder.isLoading());
        ASSERT_TRUE(test::waitUntil([&] { return !holder.isLoading(); }));
        EXPECT_EQ(shown(&holder, "gridFailureTitle"), c.title);
        if (c.message)
            EXPECT_EQ(shown(&holder, "gridFailureMessage"), c.message);
        else
            EXPECT_FALSE(shown(&holder, "gridFailureMessage").isEmpty());
        EXPECT_EQ(shown(&holder, "gridEmptyText"), c.empty);
        EXPECT_EQ(holder.grid(), nullptr);
    }

    // Two loads: the slow first answer is not drawn over the second.
    apiServer.on("GET", "/items", [&](const test::RecordedRequest &request) {
        const bool first = request.queryItems().first().second == "1";
        test::ScriptedReply reply = test::ScriptedReply::json(200, itemsPage(items(first ? 0 : 100, 3), 1));
        if (first)
            reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    load(holder, 1);
    load(holder, 2);
    ASSERT_TRUE(test::waitUntil([&] { return !holder.isLoading(); }));
    QTest::qWait(450);
    ASSERT_NE(holder.grid(), nullptr);
    EXPECT_EQ(holder.grid()->source()->row(0).id, "i100");
}

TEST_F(PagedGridTest, MoreRowsComeOnlyAtTheEndAndNoRowTwice)
{
    int further = 0;
    apiServer.on("GET", "/items", [&](const test::RecordedRequest &request) {
        if (request.queryItems().first().second == "0")
            return test::ScriptedReply::json(200, itemsPage(items(0, 30), 1));
        ++further;
        if (further == 1) // one of the first page's again, one new
            return test::ScriptedReply::json(200, itemsPage(Json::array({items(2, 1)[0], items(30, 1)[0]}), 4));
        return test::ScriptedReply::json(403, R"({"result":"Page refused"})");
    });
    PagedGridHolder holder;
    holder.resize(600, 300);
    holder.show();
    load(holder);
    ASSERT_TRUE(test::waitUntil([&] { return holder.grid() != nullptr; }));
    PagedGridView *grid = holder.grid();
    auto *source = static_cast<ItemsSource *>(grid->source());
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QScrollBar *bar = grid->table()->verticalScrollBar();
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 0; }));
    QTest::qWait(100);
    EXPECT_EQ(apiServer.requests().size(), 1);
    // Widths keep to their columns' limits.
    EXPECT_GE(grid->table()->columnWidth(0), 120);
    EXPECT_LE(grid->table()->columnWidth(0), 200);

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_TRUE(grid->loadMoreBar()->isVisibleTo(grid));
    ASSERT_TRUE(test::waitUntil([&] { return apiServer.requests().size() == 2 && !source->isLoadingMore(); }));
    EXPECT_EQ(apiServer.requests().at(1).queryItems().first().second, "1");
    // Asked as every call is: with the request core's credential headers.
    EXPECT_EQ(apiServer.requests().at(1).header("AuthorizationMode"), "jwt");
    EXPECT_EQ(source->rowCount(), 31);
    EXPECT_EQ(source->row(30).id, "i30");
    EXPECT_EQ(source->nextPage(), 4);
    EXPECT_FALSE(grid->loadMoreBar()->isVisibleTo(grid));
    // The bar hiding moves the position back onto the end: no request of its own.
    QTest::qWait(150);
    EXPECT_EQ(apiServer.requests().size(), 2);

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(test::waitUntil([&] { return apiServer.requests().size() == 3 && !source->isLoadingMore(); }));
    EXPECT_EQ(apiServer.requests().at(2).queryItems().first().second, "4");
    EXPECT_EQ(toasts.messages(), QStringList({"Page refused"}));
    EXPECT_EQ(source->rowCount(), 31);
    EXPECT_EQ(source->nextPage(), 4);

    // A text cell's text can be copied; the row is not selected for it.
    const QModelIndex name = source->index(30, 0);
    QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, grid->table()->visualRect(name).center());
    auto *field = grid->table()->findChild<QLineEdit *>("gridCellText");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->selectedText(), "Item 30");
    QApplication::clipboard()->clear();
    field->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "Item 30");
    EXPECT_TRUE(grid->table()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(source->text(30, "name"), "Item 30");

    // A click on a button cell reaches the source with the row's id.
    const QModelIndex button = source->index(30, 1);
    grid->table()->scrollTo(button);
    QApplication::processEvents();
    QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, grid->table()->visualRect(button).center());
    EXPECT_EQ(source->activated, QStringList({"i30open"}));
}

TEST_F(PagedGridTest, ARefilterKeepsTheWidgetsOfTheRowsThatStay)
{
    auto *source = new FilteredItemsSource(items(0, 6));
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    PagedGridView view(source);
    view.resize(600, 600);
    view.show();
    PagedGridTable *table = view.table();
    ASSERT_TRUE(test::waitUntil([&] { return table->indexWidget(source->index(5, 1)) != nullptr; }));
    const QPointer<QWidget> kept = table->indexWidget(source->index(3, 1));
    const QPointer<QWidget> gone = table->indexWidget(source->index(2, 1));
    const int made = source->made;

    const Json picked = Json::array({items(0, 1)[0], items(3, 1)[0], items(5, 1)[0]});
    source->refilterRows(rowsOf(picked));
    ASSERT_EQ(source->rowCount(), 3);
    EXPECT_EQ(table->verticalHeader()->count(), 3);
    EXPECT_EQ(source->text(1, "name"), "Item 3");
    // The row that stays keeps its widget, moved with it; the one filtered out is let go at once; nothing is made.
    EXPECT_EQ(table->indexWidget(source->index(1, 1)), kept.data());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->geometry(), table->visualRect(source->index(1, 1)));
    EXPECT_TRUE(!gone || !gone->isVisible());
    EXPECT_EQ(source->made, made);

    // Back to every row: those that come back get new widgets, the kept one stays.
    source->refilterRows(rowsOf(items(0, 6)));
    ASSERT_EQ(table->verticalHeader()->count(), 6);
    EXPECT_EQ(table->indexWidget(source->index(3, 1)), kept.data());
    EXPECT_EQ(kept->geometry(), table->visualRect(source->index(3, 1)));
    ASSERT_NE(table->indexWidget(source->index(2, 1)), nullptr);
    EXPECT_NE(table->indexWidget(source->index(2, 1)), gone.data());
    EXPECT_EQ(qobject_cast<QPushButton *>(table->indexWidget(source->index(2, 1)))->text(), "i2");

    // None left: the grid is empty, no widget stays in view.
    source->refilterRows({});
    EXPECT_EQ(table->verticalHeader()->count(), 0);
    EXPECT_TRUE(!kept || !kept->isVisible());
}

// Rows of one text cell (aligned as given) and one button cell each, for measuring and drawing cells.
class TextsSource : public PagedGridSource
{
public:
    TextsSource(const QStringList &texts, QList<Qt::Alignment> alignments)
        : PagedGridSource({{QStringLiteral("text"), QStringLiteral("Text"), 40},
                           {QStringLiteral("open"), QStringLiteral("Open"), 40}})
        , m_alignments(std::move(alignments))
    {
        QList<GridRow> rows;
        for (const QString &text : texts)
            rows.append({QString::number(rows.size()), {text, text}});
        setFirstPage(rows);
    }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override { return getItems(page); }
    Page readPage(const JsonValue &) override { return {}; }
    QVariant cellData(int row, int column, int role) const override
    {
        if (role == ButtonRole)
            return column == 1;
        if (role == Qt::TextAlignmentRole && column == 0)
            return QVariant::fromValue(m_alignments.value(row, Qt::AlignLeft | Qt::AlignVCenter));
        return PagedGridSource::cellData(row, column, role);
    }

private:
    QList<Qt::Alignment> m_alignments;
};

class OpenGridTable : public PagedGridTable
{
public:
    using PagedGridTable::initViewItemOption;
};

QImage drawn(const std::function<void(QPainter *)> &draw, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Left to right, as a widget's painter is.
    painter.setLayoutDirection(Qt::LeftToRight);
    draw(&painter);
    return image;
}

// The grid keeps each cell's text laid out and draws it itself: a cell must look and measure exactly as the style
// would make it (text cells with the grid's padding of 4 on each side, button cells in bold primary colour
// centred within 8), whether the text fits, must be elided, begins in a right-to-left script, is aligned right or
// centred, or holds what the grid leaves to the style.
TEST(PagedGridCellsTest, CellsMeasureAndDrawAsTheStyleWouldMakeThem)
{
    const QStringList texts{QStringLiteral("Item 1"),
                            QStringLiteral("05 March 2024 ,03:07 PM"),
                            QStringLiteral("Zo\u00eb \u00c5ngstr\u00f6m-\u0141ukasz"),
                            QStringLiteral("\u00a3 12.50"),
                            QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8"),
                            QStringLiteral("a text far too long for its cell, which the style ends in an ellipsis"),
                            QStringLiteral("tab\tinside"),
                            QString(),
                            QStringLiteral("\u0639\u0644\u064a Smith"),
                            QStringLiteral("\u00a3 12.50"),
                            QStringLiteral("17")};
    // The last two right-aligned and centred, as amounts and counts are; the others left-aligned.
    QList<Qt::Alignment> alignments(texts.size() - 2, Qt::AlignLeft | Qt::AlignVCenter);
    alignments << (Qt::AlignRight | Qt::AlignVCenter) << Qt::AlignCenter;
    auto *source = new TextsSource(texts, alignments);
    OpenGridTable table;
    source->setParent(&table);
    table.setModel(source);
    table.resize(800, 600);
    QStyleOptionViewItem option;
    table.initViewItemOption(&option);
    QStyledItemDelegate style;
    const QSize cell(200, 40);
    option.rect = QRect(QPoint(0, 0), cell);

    for (int row = 0; row < texts.size(); ++row) {
        SCOPED_TRACE(texts.at(row).toStdString());
        const QModelIndex text = source->index(row, 0);
        const QModelIndex button = source->index(row, 1);
        EXPECT_EQ(table.itemDelegate()->sizeHint(option, text).width(), style.sizeHint(option, text).width() + 8);
        EXPECT_EQ(table.itemDelegate()->sizeHint(option, button).width(), style.sizeHint(option, button).width() + 24);

        const QImage grid = drawn([&](QPainter *p) { table.itemDelegate()->paint(p, option, text); }, cell);
        const QImage expected = drawn(
            [&](QPainter *p) {
                QStyleOptionViewItem padded(option);
                padded.rect.adjust(4, 0, -4, 0);
                style.paint(p, padded, text);
            },
            cell);
        EXPECT_EQ(grid, expected);

        const QImage gridButton = drawn([&](QPainter *p) { table.itemDelegate()->paint(p, option, button); }, cell);
        const QImage expectedButton = drawn(
            [&](QPainter *p) {
                QFont bold = option.font;
                bold.setBold(true);
                p->setFont(bold);
                p->setPen(getPrimaryColor());
                p->drawText(option.rect.adjusted(8, 0, -8, 0), Qt::AlignCenter, texts.at(row));
            },
            cell);
        EXPECT_EQ(gridButton, expectedButton);
    }

    // Rows parted by lines only: each cell draws the line under it.
    table.setRowLinesOnly(true);
    const QModelIndex first = source->index(0, 0);
    const QImage lined = drawn([&](QPainter *p) { table.itemDelegate()->paint(p, option, first); }, cell);
    const QImage expectedLined = drawn(
        [&](QPainter *p) {
            p->setPen(QColor(0xE0, 0xE0, 0xE0));
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            QStyleOptionViewItem padded(option);
            padded.rect.adjust(4, 0, -4, 0);
            style.paint(p, padded, first);
        },
        cell);
    EXPECT_EQ(lined, expectedLined);
}

// A header whose text changes ("Select all" to "Unselect all") is measured again at the next fit.
TEST(PagedGridCellsTest, AHeaderWhoseTextChangesIsMeasuredAgain)
{
    class TitledSource : public TextsSource
    {
    public:
        using TextsSource::TextsSource;
        QVariant headerData(int section, Qt::Orientation orientation, int role) const override
        {
            if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
                return title;
            return TextsSource::headerData(section, orientation, role);
        }
        void retitle(const QString &text)
        {
            title = text;
            emit headerDataChanged(Qt::Horizontal, 0, 0);
        }
        QString title = QStringLiteral("Text");
    };
    auto *source = new TitledSource({QStringLiteral("a")}, {});
    PagedGridView view(source);
    view.resize(800, 300);
    view.show();
    view.table()->fitColumns();
    const int before = view.table()->columnWidth(0);

    source->retitle(QStringLiteral("A header title far wider than any of the column's cells"));
    view.table()->fitColumns();
    EXPECT_GT(view.table()->columnWidth(0), before + 100);
}

} // namespace
} // namespace pos
