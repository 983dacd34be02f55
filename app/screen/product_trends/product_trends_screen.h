#pragma once

// How many units of each product a store sold and returned in a chosen period, as one unpaged grid that sorts by a
// tapped column (names and barcodes by text, quantities by number).

#include "model/product_insight.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/date_presets.h"
#include "widget/insights/insight_page_parts.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace pos {

// The grid's rows, one a record in reply order, made once. Qt::UserRole gives what a column sorts by.
class ProductTrendsDataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { product, barcode, totalQuantitySold, totalQuantityReturned, columnCount_ };

    explicit ProductTrendsDataSource(const QList<ProductTrendsModel> &records, QObject *parent = nullptr);

    // "product", "barcode", "totalQuantitySold", "totalQuantityReturned".
    static QString columnName(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // NOLINTNEXTLINE(bugprone-reserved-identifier): the name is clang's own, of the copied array member's index
    struct Row
    {
        QString id;
        QString cells[columnCount_];
        double sold = 0;
        double returned = 0;
    };
    QList<Row> m_rows;
};

class ProductTrendsHomeScreen : public InsightPeriodPage
{
    Q_OBJECT
public:
    enum class View { loading, failure, grid };

    ProductTrendsHomeScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    View view() const { return m_view; }
    bool hasSettled() const { return m_settled; }
    QString failureText() const;
    // Null unless the grid shows.
    QTableView *grid() const;
    ProductTrendsDataSource *source() const { return m_source; }

    // A tap on a column's header: ascending first, descending on the next tap.
    void sortByHeader(int column);
    // Draws a grid of records read elsewhere (the screen's own request draws through it too).
    void showRecords(const QList<ProductTrendsModel> &records);

private:
    void refresh() override;
    QCoro::Task<void> load(quint64 serial);

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    View m_view = View::loading;
    quint64 m_serial = 0;
    bool m_settled = false;
    ProductTrendsDataSource *m_source = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace pos
