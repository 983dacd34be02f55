#pragma once

// The paged live grid: square tiles of a paged document model's documents (a query's pages, or any other source),
// 2 columns on a small screen and 6 otherwise, with one extra cell holding a small spinner while a further page may
// exist (it asks for that page when it comes into view). The busy page fills the grid until the first page answers;
// a first page without documents shows the empty view; a source that fails before its first answer shows
// "Something went wrong !" over the failure's text. A changed document replaces only its own tile; the other tiles
// stay as they are. A document the tile maker cannot show (it returns null) has no cell.

#include "model/document_snapshot.h"
#include "platform/document_database.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace pos {

class PagedDocumentModel;
class QueryListener;

// The failure of a list's first request: "Something went wrong !" over `message` (the label
// "gridFailureMessage"); the paged grids of both kinds show it.
QWidget *makeGridFailurePanel(const QString &message, QWidget *parent);

class PagedLiveGrid : public QWidget
{
    Q_OBJECT
public:
    using MakeTile = std::function<QWidget *(const DocumentSnapshot &document, QWidget *parent)>;

    // `query` is ordered and has no limit or cursor. The listener must outlive the grid.
    PagedLiveGrid(QueryListener *listener, DocumentQuery query, MakeTile makeTile, QWidget *parent = nullptr,
                  int pageSize = 15);
    // Over `model`, which the grid takes over.
    PagedLiveGrid(PagedDocumentModel *model, MakeTile makeTile, QWidget *parent = nullptr);
    ~PagedLiveGrid() override;

    // What a first page without documents shows (a text button); made when needed.
    void setEmptyView(std::function<QWidget *(QWidget *parent)> makeEmptyView);

    PagedDocumentModel *model() const { return m_model; }
    // The tiles in the model's order (a document without a tile is left out).
    QList<QWidget *> tiles() const;
    // The extra cell after the last tile; null once the end of the result is known.
    QWidget *moreCell() const;
    int columns() const;
    // Which view is shown: the busy page, the empty view, the failure or the tiles.
    enum class View { busy, empty, failure, tiles };
    View view() const { return m_view; }
    QString failureText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildViews();
    void follow(PagedDocumentModel *model);
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onDataChanged(int first, int last);
    void onReset();
    void showState();
    void layoutTiles();
    void fetchIfMoreCellInView();

    PagedDocumentModel *m_model = nullptr;
    MakeTile m_makeTile;
    std::function<QWidget *(QWidget *parent)> m_makeEmptyView;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_emptyHolder = nullptr;
    QPointer<QWidget> m_emptyView;
    QWidget *m_failure = nullptr;
    QLabel *m_failureText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QWidget *m_more = nullptr;
    QList<QPointer<QWidget>> m_tiles;
    View m_view = View::busy;
};

} // namespace pos
