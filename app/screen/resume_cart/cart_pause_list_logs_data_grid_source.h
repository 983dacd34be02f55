#pragma once

// The rows of the paused-cart grid: one lightweight row per cart, looked up by cart id, and the load-more paging
// that appends the next pages of the same filters.

#include "model/cart.h"
#include "model/store.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace pos {

class JsonValue;

// A column of the grid: key, header and minimum width.
struct PauseCartColumn
{
    QString key;
    QString header;
    int minimumWidth = 100;
};

// The grid's columns in order; the party columns follow the mode.
QList<PauseCartColumn> pauseCartColumns(bool isCustomer);

// The carts of a reply's data ("carts"), read as CartModel; throws RecordReadError when the data is no object or a
// cart cannot be read.
QList<CartModel> readPausedCarts(const JsonValue &data);

class CartPauseListLogsDataGridSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What one row shows.
    struct Row
    {
        QString id;
        QString date;
        QString time;
        QString type;
        QString staff;
        QString terminal;
        QString party;
        QString partyEmail;
    };

    // `carts` are the first page's carts of the mode.
    CartPauseListLogsDataGridSource(QList<CartModel> carts, StoreModel store, QString query, QString searchField,
                                    QString type, std::function<void()> refresh, bool isCustomer,
                                    QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<PauseCartColumn> &columns() const { return m_columns; }
    int columnOf(const QString &key) const;
    const Row &row(int index) const { return m_rows.at(index); }
    QString cartIdAt(int row) const;
    // The cart shown under `id`; none when it is not in the grid.
    std::optional<CartModel> cartById(const QString &id) const;
    QStringList shownIds() const;

    int nextPage() const { return m_nextPage; }
    bool isLoadingMore() const { return m_loadingMore; }
    const std::function<void()> &refresh() const { return m_refresh; }
    bool isCustomer() const { return m_isCustomer; }

    // Asks for the next page and appends its carts that are new and belong to the mode. A failure is a toast and
    // keeps the rows and the next page. A call while one is running does nothing.
    QCoro::Task<void> handleLoadMoreRows();

    // The row texts of a cart, in the grid's local time.
    static Row rowOf(const CartModel &cart, bool isCustomer);

signals:
    void loadingMoreChanged(bool loading);

private:
    void append(const QList<CartModel> &carts);
    void setLoadingMore(bool loading);

    QList<PauseCartColumn> m_columns;
    QList<Row> m_rows;
    QHash<QString, CartModel> m_carts;
    // Every id shown so far, the first page's included: a cart that comes again on a later page is not shown twice.
    QSet<QString> m_loadedIds;
    int m_nextPage = 1;
    bool m_loadingMore = false;

    StoreModel m_store;
    QString m_query;
    QString m_searchField;
    QString m_type;
    std::function<void()> m_refresh;
    bool m_isCustomer;
};

} // namespace pos
