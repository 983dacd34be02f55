/*
 * Keeps a scrolling grid of tiles in step with a paged model. Both constructors build the pages of
 * the stack and then follow the model, whose row signals edit m_tiles so that a tile's index is
 * its model row. Row changes and state changes lead to showState(), which picks the page to show
 * and, for tiles, lays them out. Each layout ends with a deferred look at the spinner cell; if
 * that is in view the model is asked for more, and the rows it inserts start the round again.
 */
#include "widget/grid/paged_live_grid.h"

#include "platform/live_query.h"
#include "route/loading_widget.h"
#include "widget/busy_spinner.h"
#include "widget/controls/responsive_helper.h"
#include "widget/grid/square_cells.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace pos {

// The stretches above and below keep the two labels in the middle. buildViews() finds the message
// label by its object name to change the text later, so the name has to stay the same in both
// places.
QWidget *makeGridFailurePanel(const QString &message, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("gridFailure"));
    auto *column = new QVBoxLayout(panel);
    column->addStretch(1);
    auto *title = new QLabel(QStringLiteral("Something went wrong !"), panel);
    title->setObjectName(QStringLiteral("gridFailureTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(18);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(message, panel);
    text->setObjectName(QStringLiteral("gridFailureMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(text);
    column->addStretch(1);
    return panel;
}

PagedLiveGrid::PagedLiveGrid(QueryListener *listener, DocumentQuery query, MakeTile makeTile, QWidget *parent,
                             int pageSize)
    : QWidget(parent)
    , m_makeTile(std::move(makeTile))
    , m_stack(new QStackedLayout(this))
{
    buildViews();
    // Made after the views: its first answer may come at once. Its pages are followed while the grid is shown.
    follow(new PagedLiveQueryModel(listener, std::move(query), this, this, pageSize));
}

PagedLiveGrid::PagedLiveGrid(PagedDocumentModel *model, MakeTile makeTile, QWidget *parent)
    : QWidget(parent)
    , m_makeTile(std::move(makeTile))
    , m_stack(new QStackedLayout(this))
{
    buildViews();
    // follow() may build tiles and switch pages before it returns, so the canvas and the stack
    // have to be filled by then.
    follow(model);
}

void PagedLiveGrid::buildViews()
{
    setObjectName(QStringLiteral("pagedLiveGrid"));
    m_busy = new LoadingWidget(this);
    m_emptyHolder = new QWidget(this);
    m_emptyHolder->setObjectName(QStringLiteral("gridEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_emptyHolder);
    emptyColumn->setAlignment(Qt::AlignCenter);
    m_failure = makeGridFailurePanel(QString(), this);
    m_failureText = m_failure->findChild<QLabel *>(QStringLiteral("gridFailureMessage"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("gridTiles"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() hands it to the scroll area. The area is not set
    // to resize its widget, so the canvas keeps the fixed size that layoutSquareCells() gives it.
    m_canvas = new QWidget;
    m_scroll->setWidget(m_canvas);
    // A child of the canvas like the tiles, so its geometry is in the same coordinates, but kept
    // out of m_tiles, so a reset does not delete it.
    m_more = new QWidget(m_canvas);
    m_more->setObjectName(QStringLiteral("gridMoreCell"));
    auto *moreColumn = new QVBoxLayout(m_more);
    moreColumn->addWidget(new BusySpinner(24, QColor(0x9e, 0x9e, 0x9e), m_more), 0, Qt::AlignCenter);
    for (QWidget *page : {m_busy, m_emptyHolder, m_failure, static_cast<QWidget *>(m_scroll)})
        m_stack->addWidget(page);
}

void PagedLiveGrid::follow(PagedDocumentModel *model)
{
    m_model = model;
    // As a child of the grid the model is deleted with it.
    m_model->setParent(this);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { onRowsInserted(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { onRowsRemoved(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { onDataChanged(from.row(), to.row()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { onReset(); });
    connect(m_model, &PagedDocumentModel::stateChanged, this, [this] { showState(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchIfMoreCellInView(); });
    // Rows the model already holds were announced before the connections above existed, so they
    // are added by hand. Either branch ends in showState().
    if (m_model->rowCount() > 0)
        onRowsInserted(0, m_model->rowCount() - 1);
    else
        showState();
}

PagedLiveGrid::~PagedLiveGrid() = default;

void PagedLiveGrid::setEmptyView(std::function<QWidget *(QWidget *parent)> makeEmptyView)
{
    m_makeEmptyView = std::move(makeEmptyView);
    // Deleting it clears the QPointer, which is how showState() knows to call the new maker when
    // the empty page is next due.
    if (m_emptyView)
        delete m_emptyView.data();
    showState();
}

QList<QWidget *> PagedLiveGrid::tiles() const
{
    QList<QWidget *> shown;
    for (const QPointer<QWidget> &tile : m_tiles) {
        if (tile)
            shown.append(tile.data());
    }
    return shown;
}

QWidget *PagedLiveGrid::moreCell() const
{
    return m_model->atEnd() ? nullptr : m_more;
}

int PagedLiveGrid::columns() const
{
    return useMobileLayout(this) ? 2 : 6;
}

QString PagedLiveGrid::failureText() const
{
    return m_failureText ? m_failureText->text() : QString();
}

void PagedLiveGrid::onRowsInserted(int first, int last)
{
    // A null from the tile maker is stored too: it holds the row's place, so later row numbers
    // still match. Rows 3 to 5 go in at 3, 4 and 5, in rising order. With `last` below `first`, as
    // after a reset to no rows, just the state is refreshed.
    for (int row = first; row <= last; ++row)
        m_tiles.insert(row, m_makeTile(m_model->snapshot(row), m_canvas));
    showState();
}

void PagedLiveGrid::onRowsRemoved(int first, int last)
{
    // From the last row down, so that taking one entry does not shift those still to be taken: for
    // rows 2 to 4 it takes 4, 3, then 2.
    for (int row = last; row >= first; --row) {
        if (QWidget *tile = m_tiles.takeAt(row))
            tile->deleteLater();
    }
    showState();
}

void PagedLiveGrid::onDataChanged(int first, int last)
{
    // A changed document's new tile takes the old one's cell: no other cell moves, so the grid is not laid out
    // again (a poll of ten loaded pages with one change would move every tile). A tile that comes or goes moves
    // the cells after it.
    bool inPlace = m_view == View::tiles;
    for (int row = first; row <= last && row < m_tiles.size(); ++row) {
        QWidget *old = m_tiles[row];
        QWidget *tile = m_makeTile(m_model->snapshot(row), m_canvas);
        // Reusing the cell needs a tile both before and after. Once one row fails this, the whole
        // grid is laid out after the loop, so the remaining new tiles need no geometry here.
        if (old && tile && inPlace) {
            tile->setGeometry(old->geometry());
            tile->show();
        } else {
            inPlace = false;
        }
        if (old) {
            old->hide();
            old->deleteLater();
        }
        m_tiles[row] = tile;
    }
    if (!inPlace)
        showState();
}

void PagedLiveGrid::onReset()
{
    // Nothing of the old rows can be matched to the new ones, so the tiles all go and are made
    // afresh from row 0.
    for (const QPointer<QWidget> &tile : std::as_const(m_tiles)) {
        if (tile)
            tile->deleteLater();
    }
    m_tiles.clear();
    onRowsInserted(0, m_model->rowCount() - 1);
}

void PagedLiveGrid::showState()
{
    // Asked first, since a row count of 0 says nothing about the result until a page has been
    // loaded.
    if (!m_model->firstPageLoaded()) {
        const QString error = m_model->error();
        if (!error.isEmpty() && m_failureText) {
            // No endless spinner: the failure stays until an answer comes.
            m_failureText->setText(error);
            m_view = View::failure;
            m_stack->setCurrentWidget(m_failure);
        } else {
            m_view = View::busy;
            m_stack->setCurrentWidget(m_busy);
        }
        return;
    }
    // No rows with more pages to come is not empty: the tiles page is shown with the spinner cell
    // alone, which then asks for the next page.
    if (m_model->rowCount() == 0 && m_model->atEnd()) {
        if (!m_emptyView && m_makeEmptyView) {
            m_emptyView = m_makeEmptyView(m_emptyHolder);
            m_emptyHolder->layout()->addWidget(m_emptyView);
        }
        m_view = View::empty;
        m_stack->setCurrentWidget(m_emptyHolder);
        return;
    }
    m_view = View::tiles;
    m_stack->setCurrentWidget(m_scroll);
    layoutTiles();
}

void PagedLiveGrid::layoutTiles()
{
    // The spinner cell goes last, so it takes the place after the last tile: with 30 tiles in 6
    // columns, the first cell of the sixth row. At the end of the result it is hidden here, as the
    // layout would show it again if it were passed along.
    QList<QWidget *> cells = tiles();
    if (!m_model->atEnd())
        cells.append(m_more);
    else
        m_more->hide();
    layoutSquareCells(cells, m_canvas, m_scroll->viewport()->width(), columns());
    // Checked once the canvas has its size (a first page that fits on screen asks for the next at once).
    QTimer::singleShot(0, this, [self = QPointer<PagedLiveGrid>(this)] {
        if (self)
            self->fetchIfMoreCellInView();
    });
}

void PagedLiveGrid::fetchIfMoreCellInView()
{
    if (m_view != View::tiles || !isVisible() || m_model->atEnd() || !m_model->canFetchMore({}))
        return;
    // The part of the canvas in view, in canvas coordinates: a viewport 400 high scrolled to 600
    // covers 600 to 999, so a spinner cell starting at 900 triggers the fetch.
    const QRect visible(QPoint(0, m_scroll->verticalScrollBar()->value()), m_scroll->viewport()->size());
    if (visible.intersects(m_more->geometry()))
        m_model->fetchMore({});
}

void PagedLiveGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The other pages are sized by the stack, and showState() lays the tiles out when it turns to
    // them.
    if (m_view == View::tiles)
        layoutTiles();
}

void PagedLiveGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The look at the spinner cell gives up while the grid is hidden; laying out again here
    // repeats it once the grid is visible.
    if (m_view == View::tiles)
        layoutTiles();
}

} // namespace pos
