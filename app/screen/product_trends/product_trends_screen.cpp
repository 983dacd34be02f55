/*
 * Shows how many units of each product a store sold and got back in a chosen period, in a table
 * that sorts by header click. refresh() puts up a waiting body and starts load(), which ends in
 * showRecords() or a failure panel. A serial number ties each reply to the refresh that asked for
 * it, so that just the newest one changes the page. The model keeps quantities both as text to
 * show and as numbers to sort by, and a proxy sorts them without reordering the model.
 */
#include "screen/product_trends/product_trends_screen.h"

#include "model/number.h"
#include "platform/platform_helpers.h"
#include "util/api/insight_api.h"
#include "widget/controls/period_choice.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/insights/insight_page_parts.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

ProductTrendsDataSource::ProductTrendsDataSource(const QList<ProductTrendsModel> &records, QObject *parent)
    : QAbstractTableModel(parent)
{
    m_rows.reserve(records.size());
    for (const ProductTrendsModel &record : records) {
        Row row;
        row.id = record.id;
        row.cells[product] = record.product.name;
        row.cells[barcode] = record.product.barcode;
        // The shortest text with a point: 3 as 3.0.
        row.cells[totalQuantitySold] = Number(record.totalQuantitySold).toString();
        row.cells[totalQuantityReturned] = Number(record.totalQuantityReturned).toString();
        row.sold = record.totalQuantitySold;
        row.returned = record.totalQuantityReturned;
        m_rows.append(row);
    }
}

// The names stand in the order of the cells. A column outside the table gives an empty string.
QString ProductTrendsDataSource::columnName(int column)
{
    static const char *const names[] = {"product", "barcode", "totalQuantitySold", "totalQuantityReturned"};
    return column >= 0 && column < columnCount_ ? QLatin1String(names[column]) : QString();
}

// Zero under a valid parent, as Qt expects of a table whose rows have no children.
int ProductTrendsDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProductTrendsDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ProductTrendsDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= columnCount_)
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.cells[index.column()];
    case Qt::TextAlignmentRole:
        return int((index.column() == product ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::UserRole:
        // Quantities sort by number (10.0 after 9.0), the texts as text.
        if (index.column() == totalQuantitySold)
            return row.sold;
        if (index.column() == totalQuantityReturned)
            return row.returned;
        return row.cells[index.column()];
    default:
        return {};
    }
}

QVariant ProductTrendsDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    // Indexed by section, so the titles must stay in the column order used for the cells.
    static const char *const titles[] = {"Product", "Barcode", "Quantity Sold", "Quantity Returned"};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(titles[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

ProductTrendsHomeScreen::ProductTrendsHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : InsightPeriodPage(QStringLiteral("productTrendsPreset"), context.nowMs, parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("ProductTrendsHomeScreen"));
    refresh();
}

void ProductTrendsHomeScreen::refresh()
{
    m_title->setText(datePeriodLabel(m_period->preset(), m_period->range()));
    m_view = View::loading;
    m_presetRow->show();
    // Both are children of the table that setBody() is about to replace, so the pointers are
    // cleared first. sortByHeader() takes a null proxy to mean there is nothing to sort.
    m_source = nullptr;
    m_sorted = nullptr;
    setBody(insightWaitingBody(QStringLiteral("productTrendsProgress"), nullptr, this));
    // Cleared before load(), which runs at once up to its first wait and would have its own
    // setting overwritten if this came after it.
    m_settled = false;
    // If the period changes again during a load, loads 4 and 5 may both be under way. When the
    // reply to 4 comes, 4 is not 5 and it is dropped, whichever arrives first.
    load(++m_serial);
}

QCoro::Task<void> ProductTrendsHomeScreen::load(quint64 serial)
{
    QPointer<ProductTrendsHomeScreen> self(this);
    // Copied before the wait, so that both ends of the request belong to one period.
    const DateRange range = m_period->range();
    // Stays empty on failure, whereas a period without sales gives a list with no rows; the two
    // are shown differently.
    std::optional<QList<ProductTrendsModel>> records;
    QString failure;
    try {
        const ApiResponse reply = co_await api::getProductTrendInsights(
            QDateTime::fromMSecsSinceEpoch(range.from), m_store, QDateTime::fromMSecsSinceEpoch(range.to));
        if (reply.isSuccess())
            records = ProductTrendsListModel::fromJson(reply.data.get()).productTrends;
        else
            failure = reply.message;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The pointer is tested first, since m_serial belongs to the screen. An outdated load also
    // leaves m_settled alone, because the page is still waiting for the newer one.
    if (!self || serial != m_serial)
        co_return;
    if (records) {
        showRecords(*records);
    } else {
        m_view = View::failure;
        // The preset row stays hidden beside the failure until refresh() shows it again.
        m_presetRow->hide();
        setBody(makeGridFailurePanel(failure, this));
    }
    m_settled = true;
}

void ProductTrendsHomeScreen::showRecords(const QList<ProductTrendsModel> &records)
{
    m_view = View::grid;
    m_presetRow->show();
    auto *view = new QTableView(this);
    view->setObjectName(QStringLiteral("productTrendsGrid"));
    // The table owns the model and the proxy, so they are deleted with it.
    m_source = new ProductTrendsDataSource(records, view);
    m_sorted = new QSortFilterProxyModel(view);
    m_sorted->setSourceModel(m_source);
    m_sorted->setSortRole(Qt::UserRole);
    // Texts compare by character code, capitals first, so Zebra comes before apple.
    m_sorted->setSortCaseSensitivity(Qt::CaseSensitive);
    view->setModel(m_sorted);
    // No column is sorted at first: rows keep the order of the reply, and the first click on a
    // column sorts upwards.
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid #E0E0E0; }"
                                       " QHeaderView::section { background: #009889; color: white; font-weight: bold;"
                                       " border: none; border-bottom: 1px solid #E0E0E0; padding: 6px; }"));
    QHeaderView *header = view->horizontalHeader();
    header->setMinimumSectionSize(160);
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &ProductTrendsHomeScreen::sortByHeader);
    if (records.isEmpty()) {
        // The header row over words that say the period has nothing, rather than a blank that could be a fault.
        auto *words = new QVBoxLayout(view->viewport());
        auto *none = new QLabel(QStringLiteral("No data for given time frame !"), view->viewport());
        none->setObjectName(QStringLiteral("productTrendsEmpty"));
        none->setStyleSheet(QStringLiteral("color: #757575;"));
        words->addWidget(none, 0, Qt::AlignCenter);
    }
    setBody(view);
}

// A click on a new column sorts upwards, and further clicks on the same one turn the order round:
// ascending, descending, ascending.
void ProductTrendsHomeScreen::sortByHeader(int column)
{
    if (!m_sorted)
        return;
    m_sortOrder =
        column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    m_sorted->sort(column, m_sortOrder);
    // Sets the arrow to the order just applied, so that header and rows agree.
    if (QTableView *view = grid())
        view->horizontalHeader()->setSortIndicator(column, m_sortOrder);
}

// Null unless the table is the body on show, because m_body also holds the waiting and failure
// bodies.
QTableView *ProductTrendsHomeScreen::grid() const
{
    return m_view == View::grid ? qobject_cast<QTableView *>(m_body) : nullptr;
}

// Finds the message by its label's object name inside the failure panel. The result is empty in
// the other states and when the panel has no such label.
QString ProductTrendsHomeScreen::failureText() const
{
    const QLabel *label =
        m_view == View::failure ? m_body->findChild<QLabel *>(QStringLiteral("gridFailureMessage")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace pos
