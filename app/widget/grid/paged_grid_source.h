#pragma once

// The rows of a list of backend records that arrive page by page: the first page the list's screen fetched, then
// each further page when the user reaches the end of the grid. A concrete source says how to ask for a page and
// how to turn the reply's data into rows; this class keeps the rows, the page to ask for next and the ids already
// shown, so no record is shown twice.

#include "model/json_value.h"
#include "util/api/api_response.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class QWidget;

namespace pos {

// A column of a paged grid: its key, the header text and its width limits (no maximum when 0). A widget column's
// cells are widgets the source makes (a row's action buttons).
struct GridColumn
{
    QString key;
    QString title;
    int minimumWidth = 160;
    int maximumWidth = 0;
    Qt::Alignment headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool widgetCells = false;
};

// One row: the record's id and the text of each cell, in column order, computed once when the page arrives (or
// none, where the source makes a cell's text from the row's record when it is shown).
struct GridRow
{
    QString id;
    QStringList cells;
};

class PagedGridSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    // A cell drawn as a text button (its text the button's label); the grid reports a click with buttonClicked.
    static constexpr int ButtonRole = Qt::UserRole + 1;
    // A cell drawn as it is (a picture) whose clicks the grid reports too.
    static constexpr int ClickableRole = Qt::UserRole + 2;

    explicit PagedGridSource(QList<GridColumn> columns, QObject *parent = nullptr);
    ~PagedGridSource() override;

    // The first page's rows; their ids count as shown.
    void setFirstPage(QList<GridRow> rows);
    // The same as setFirstPage for rows a local filter picked again out of the records shown: told as a change of
    // the rows' layout, not a reset, so a row that stays keeps what the view holds for it (its cell widgets) and
    // the view makes nothing again for it.
    void refilterRows(QList<GridRow> rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // More is fetched only when the user reaches the end (requestMore): rows that all fit ask for nothing, so the
    // view's own look-ahead, which asks whenever the last row is in view, is refused.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // The user reached the end: starts a load-more unless one is running, or paging is off.
    void requestMore();
    // A list that came whole (loaded at once) asks for no further page.
    void setLoadMoreEnabled(bool enabled) { m_loadMoreEnabled = enabled; }
    bool loadMoreEnabled() const { return m_loadMoreEnabled; }
    // Whether a text cell shows every line of its text (its row grows to hold them) or only one (the line breaks
    // shown as blanks, the default).
    void setMultiLineText(bool multiLine) { m_multiLineText = multiLine; }
    bool multiLineText() const { return m_multiLineText; }

    const QList<GridColumn> &columns() const { return m_columns; }
    int columnOf(const QString &key) const;
    const GridRow &row(int index) const { return m_rows.at(index); }
    QString text(int row, const QString &key) const;
    int nextPage() const { return m_page; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasShown(const QString &id) const { return m_seenIds.contains(id); }

    // Fetches the next page and appends its new rows. A failure reply toasts its message, a failure on the way its
    // text; the rows and the next page stay.
    QCoro::Task<void> loadMore();

    // Called by the grid for a click on a button cell.
    virtual void activate(int row, const QString &key);
    // The widget of a widget column's cell, made when its row first comes into view; owned by the grid.
    virtual QWidget *cellWidget(int row, const QString &key, QWidget *parent);
    // Redraws every row (a row's record changed).
    void redraw();

signals:
    void loadingMoreChanged(bool loading);

protected:
    // Asks for `page` with the list's filters.
    virtual QCoro::Task<ApiResponse> fetchPage(int page) = 0;
    // The rows of a reply's data and the page to ask for next; throws when the data cannot be read. Called for the
    // further pages only; a record whose id was shown before must not replace what the source keeps of it.
    struct Page
    {
        QList<GridRow> rows;
        int nextPage = 0;
    };
    virtual Page readPage(const JsonValue &data) = 0;
    // What a cell shows beyond its text (colour, font, alignment, a button); the text for the display role.
    virtual QVariant cellData(int row, int column, int role) const;
    // A row's picture, `side` square: asked for once through the shared picture cache, the placeholder when it
    // cannot be had; every row draws again when it comes. None while it loads, and for an empty address.
    QVariant cellPicture(const QString &address, int side) const;

private:
    // Takes `rows` over (a repeated id keeps its first row), their ids as the only ones shown.
    void takeRows(QList<GridRow> rows);

    QList<GridColumn> m_columns;
    QList<GridRow> m_rows;
    QSet<QString> m_seenIds;
    int m_page = 1;
    bool m_loadingMore = false;
    bool m_moreWanted = false;
    bool m_loadMoreEnabled = true;
    bool m_multiLineText = false;
    // The row pictures: loaded ones, and the addresses asked for.
    mutable QHash<QString, QPixmap> m_pictures;
};

} // namespace pos
