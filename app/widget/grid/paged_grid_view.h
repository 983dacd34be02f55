#pragma once

// The paged data grid: a table of a PagedGridSource's rows (header in the primary colour, grid lines, no
// selection, widths fitted to the rows in view within each column's limits, text-button cells) with the load-more
// bar under it; and PagedGridHolder, the place of a list's first page, which shows the busy page, the failure, the
// empty text or the grid.

#include "util/api/api_response.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <utility>

class QLabel;
class QStackedLayout;

namespace pos {

class PagedGridSource;

class PagedGridTable : public QTableView
{
    Q_OBJECT
public:
    explicit PagedGridTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // Fits the columns to the rows in view, within each column's limits. Each cell's width is measured once and
    // kept, and nothing is measured again while the same rows stay in view, so scrolling and appending stay cheap
    // however many rows the grid holds.
    void fitColumns();
    // Forgets the measured widths (the rows were replaced or their texts changed).
    void forgetCellWidths();
    // Places the widget cells of the rows in view that have none yet, and lets go of those of rows a screen or more
    // away; a scroll lets go of those of every row it leaves: the view moves every widget it holds at each scroll,
    // so only the rows in view hold theirs. A cell in use (holding the keyboard focus or the mouse, or with a window
    // of its own open) keeps its widget until it is done.
    void placeCellWidgets();
    // Before the rows' layout changes: keeps the measured widths of the rows by their ids.
    void rememberCellWidths();
    // Lays the rows out at once after their layout changed: the widgets of the rows that stay move with them, those
    // of rows gone are let go (rather than drawn where they were until the event loop turns); the rows that stay
    // keep their measured widths.
    void layoutRows();
    // Gives the rows from `first` to `last` the height of their tallest text, where the source shows every line;
    // measured once when the rows arrive, so scrolling measures nothing.
    void fitRowHeights(int first, int last);
    // Parts the rows by horizontal lines only, in place of the full grid.
    void setRowLinesOnly(bool rowLinesOnly);
    bool rowLinesOnly() const { return m_rowLinesOnly; }

signals:
    void buttonClicked(const QModelIndex &index);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The first and last row in view; none (-1) without rows.
    std::pair<int, int> rowsInView() const;
    // The first and last row in view with the contents scrolled to `value` of the vertical scroll bar.
    std::pair<int, int> rowsAtScrollValue(int value) const;
    // Lets go of the widget cells outside `rows` that are not in use. `now`: deleted at once rather than on the next
    // turn of the event loop (they would be moved and drawn with the rest until then).
    void releaseCellWidgets(std::pair<int, int> rows, bool now);
    int cellWidth(int row, int column);

    QList<QList<int>> m_cellWidths;
    QList<int> m_headerWidths;
    QHash<QString, QList<int>> m_widthsById;
    QList<QPersistentModelIndex> m_widgetCells;
    std::pair<int, int> m_fittedRows{-1, -1};
    bool m_fitted = false;
    bool m_rowLinesOnly = false;
};

class PagedGridView : public QWidget
{
    Q_OBJECT
public:
    // Takes ownership of `source`.
    explicit PagedGridView(PagedGridSource *source, QWidget *parent = nullptr);

    PagedGridSource *source() const { return m_source; }
    PagedGridTable *table() const { return m_table; }
    // The bar shown while a further page loads.
    QWidget *loadMoreBar() const { return m_loadMoreBar; }

private:
    void onScrolled(int value);

    PagedGridSource *m_source;
    PagedGridTable *m_table;
    QWidget *m_loadMoreBar;
    int m_lastValue = 0;
};

class PagedGridHolder : public QWidget
{
    Q_OBJECT
public:
    using FetchFirstPage = std::function<QCoro::Task<ApiResponse>()>;
    // The source of a first page's data; null when the page holds no record. Throws when the data cannot be read.
    using MakeSource = std::function<PagedGridSource *(const JsonValue &data)>;

    explicit PagedGridHolder(QWidget *parent = nullptr);

    // Fetches a first page and shows it in place of what was shown; only the newest request's outcome is drawn.
    void load(FetchFirstPage fetch, MakeSource makeSource);
    // The text shown for a first page without records.
    void setEmptyText(QString text) { m_emptyText = std::move(text); }
    // What to show instead of the empty text (a button); made when needed, owned by the holder.
    void setEmptyView(std::function<QWidget *(QWidget *parent)> makeEmptyView)
    {
        m_makeEmptyView = std::move(makeEmptyView);
    }
    // An empty view of one centred button ("createFromSearch") with `text`; `pressed` gets the button's holder.
    void setEmptyButton(const QString &holderName, const QString &text, std::function<void(QWidget *holder)> pressed);

    // The grid while one is shown, else null.
    PagedGridView *grid() const { return m_grid; }
    bool isLoading() const { return m_loading; }

signals:
    // A first page has been drawn (rows, empty text or failure).
    void settled();

private:
    QCoro::Task<void> run(FetchFirstPage fetch, MakeSource makeSource, quint64 generation);
    void showPage(QWidget *page);
    void showFailure(const QString &message);

    QStackedLayout *m_stack;
    QPointer<QWidget> m_page;
    PagedGridView *m_grid = nullptr;
    QString m_emptyText = QStringLiteral("No data present for selected duration !");
    std::function<QWidget *(QWidget *parent)> m_makeEmptyView;
    quint64 m_generation = 0;
    bool m_loading = false;
};

} // namespace pos
