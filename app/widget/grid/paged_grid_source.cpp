/*
 * Serves a flat table model from rows held in memory and grows it by one page at a time. First or
 * refiltered rows replace everything through takeRows, which also resets the seen ids and the page
 * number; further pages go from requestMore through fetchMore to loadMore, which appends only rows
 * with unseen ids. The wish flag and the loading flag together let one page load per request. Cell
 * reads pass through data to the virtual cellData, and pictures that arrive later trigger a redraw
 * of all rows.
 */
#include "widget/grid/paged_grid_source.h"

#include "platform/platform_helpers.h"
#include "util/toast.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/network_image.h"

#include "util/logging.h"
#include <QFont>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcPagedGrid, "pos.grid")

namespace pos {

PagedGridSource::PagedGridSource(QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

PagedGridSource::~PagedGridSource() = default;

void PagedGridSource::takeRows(QList<GridRow> rows)
{
    m_rows.clear();
    m_seenIds.clear();
    m_rows.reserve(rows.size());
    m_seenIds.reserve(rows.size());
    for (GridRow &row : rows) {
        // A first page that repeats an id within itself keeps the first occurrence, as a further page does.
        if (m_seenIds.contains(row.id))
            continue;
        m_seenIds.insert(row.id);
        m_rows.append(std::move(row));
    }
    m_page = 1;
}

void PagedGridSource::setFirstPage(QList<GridRow> rows)
{
    beginResetModel();
    takeRows(std::move(rows));
    endResetModel();
}

void PagedGridSource::refilterRows(QList<GridRow> rows)
{
    // Announced before the persistent indexes are read, since a view may save its own state as
    // such indexes in answer to this signal; layoutChanged must follow once they have been moved.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view holds only a few rows (those in view with their widgets, its current and hovered cells): each goes
    // to its id's new row, or away when the id is no longer shown.
    const QModelIndexList held = persistentIndexList();
    QStringList heldIds;
    heldIds.reserve(held.size());
    QHash<QString, int> newRowOf;
    for (const QModelIndex &index : held) {
        // The ids have to be read here, while the held row numbers still refer to the old m_rows;
        // takeRows replaces that list. Several held cells of one row share a single entry in
        // newRowOf, and -1 stands for a row that is gone.
        heldIds.append(m_rows.at(index.row()).id);
        newRowOf.insert(heldIds.last(), -1);
    }
    takeRows(std::move(rows));
    qsizetype found = 0;
    // Stops as soon as each held id is found, so a long list is seldom walked to its end. If cells
    // 0 and 2 of old row 4 are held and its id is now in row 1, both map to row 1 and keep their
    // columns.
    for (int r = 0; r < m_rows.size() && found < newRowOf.size(); ++r) {
        const auto wanted = newRowOf.find(m_rows.at(r).id);
        if (wanted != newRowOf.end()) {
            *wanted = r;
            ++found;
        }
    }
    QModelIndexList moved;
    moved.reserve(held.size());
    for (qsizetype i = 0; i < held.size(); ++i) {
        const int row = newRowOf.value(heldIds.at(i), -1);
        moved.append(row < 0 ? QModelIndex() : index(row, held.at(i).column()));
    }
    changePersistentIndexList(held, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int PagedGridSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PagedGridSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant PagedGridSource::data(const QModelIndex &index, int role) const
{
    // Turns away indexes that are invalid, out of range or from another model, so cellData and its
    // overrides can use the row without checking it again.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return cellData(index.row(), index.column(), role);
}

QVariant PagedGridSource::cellData(int row, int column, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QStringList &cells = m_rows.at(row).cells;
        // A row may carry fewer texts than there are columns, even none; the missing ones read as
        // empty.
        return column < cells.size() ? cells.at(column) : QString();
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QVariant PagedGridSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns.at(section).headerAlignment);
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

Qt::ItemFlags PagedGridSource::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Shown, never selected; a text cell opens as a read-only field so its text can be copied.
    const bool text = !index.data(ButtonRole).toBool() && !index.data(ClickableRole).toBool();
    return text ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled;
}

bool PagedGridSource::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_moreWanted && !m_loadingMore;
}

void PagedGridSource::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Cleared before loading, so one request buys one page and the view's next look-ahead is
    // refused until requestMore is called again.
    m_moreWanted = false;
    loadMore();
}

void PagedGridSource::requestMore()
{
    // Reaching the end while a page loads asks for nothing: kept as a wish, the view's own look-ahead would fetch
    // the page after by itself once this one is in.
    if (!m_loadMoreEnabled || m_loadingMore)
        return;
    m_moreWanted = true;
    fetchMore(QModelIndex());
}

int PagedGridSource::columnOf(const QString &key) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).key == key)
            return i;
    }
    return -1;
}

QString PagedGridSource::text(int row, const QString &key) const
{
    const int column = columnOf(key);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return cellData(row, column, Qt::DisplayRole).toString();
}

// The map has three states for an address: absent means not asked for, a null pixmap means asked
// for and still loading, and a filled one is ready to draw. The null entry goes in before the load
// starts, so repaints in the meantime don't ask again.
QVariant PagedGridSource::cellPicture(const QString &address, int side) const
{
    if (address.isEmpty())
        return {};
    const auto found = m_pictures.constFind(address);
    if (found != m_pictures.constEnd())
        return found->isNull() ? QVariant() : QVariant(*found);
    // Asked for once; the rows draw again when it comes.
    m_pictures.insert(address, QPixmap());
    if (const std::optional<QImage> cached = NetworkImageCache::instance().cached(address)) {
        m_pictures[address] =
            QPixmap::fromImage(*cached).scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return m_pictures[address];
    }
    // The picture may come after the source is destroyed, so the callback checks this pointer
    // before it touches the map.
    QPointer<const PagedGridSource> self(this);
    NetworkImageCache::instance().load(
        address, const_cast<PagedGridSource *>(this), [self, address, side](const std::optional<QImage> &image) {
            if (!self)
                return;
            auto *source = const_cast<PagedGridSource *>(self.data());
            source->m_pictures[address] =
                (image ? QPixmap::fromImage(*image) : FixedSizeNetworkImage::placeholderPicture())
                    .scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            source->redraw();
        });
    return {};
}

void PagedGridSource::activate(int, const QString &) {}

QWidget *PagedGridSource::cellWidget(int, const QString &, QWidget *)
{
    return nullptr;
}

void PagedGridSource::redraw()
{
    // Without rows the bottom right index would be at row -1, which is no valid range to report.
    if (m_rows.isEmpty())
        return;
    emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, static_cast<int>(m_columns.size()) - 1));
}

QCoro::Task<void> PagedGridSource::loadMore()
{
    if (m_loadingMore)
        co_return;
    m_loadingMore = true;
    emit loadingMoreChanged(true);
    QPointer<PagedGridSource> self(this);
    try {
        const ApiResponse response = co_await fetchPage(m_page);
        // The source may have been destroyed during the wait; from here no member may be touched,
        // not even to reset the loading flag.
        if (!self)
            co_return;
        // A failure reply leaves m_page as it was, so the next time the end is reached the same
        // page is asked for again.
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            // Throws before any row, id or page number has changed, so unreadable data leaves the
            // list as it stood.
            Page page = readPage(response.data);
            QList<GridRow> kept;
            kept.reserve(page.rows.size());
            for (GridRow &row : page.rows) {
                if (m_seenIds.contains(row.id)) {
                    posDebug(lcPagedGrid).noquote() << "Repeating Id : " + row.id;
                    continue;
                }
                m_seenIds.insert(row.id);
                kept.append(std::move(row));
            }
            // Moves on even when every row was a repeat, or the same page would be fetched over
            // and over.
            m_page = page.nextPage;
            // An insert of no rows would announce a last row before the first. With 50 rows shown
            // and 20 kept, the range is 50 to 69.
            if (!kept.isEmpty()) {
                const int first = static_cast<int>(m_rows.size());
                beginInsertRows(QModelIndex(), first, first + static_cast<int>(kept.size()) - 1);
                m_rows.append(std::move(kept));
                endInsertRows();
            }
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        handleError(error);
    }
    // Reached after success, a failure reply and a caught error alike, so that requestMore works
    // again.
    m_loadingMore = false;
    emit loadingMoreChanged(false);
}

} // namespace pos
