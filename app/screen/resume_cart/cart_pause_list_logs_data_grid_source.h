#pragma once

// The rows of the paused-cart grid: one lightweight row per cart, the cart kept by its id, on the shared paged
// source that appends the next pages of the same filters without repeating a cart.

#include "model/cart.h"
#include "model/store.h"
#include "screen/resume_cart/resume_cart.h"
#include "widget/grid/keyed_paged_grid_source.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace pos {

class JsonValue;

// The grid's columns in order; the party columns follow the mode.
QList<GridColumn> pauseCartColumns(bool isCustomer);

// The carts of a reply's data ("carts"), read as CartModel; throws RecordReadError when the data is no object or a
// cart cannot be read.
QList<CartModel> readPausedCarts(const JsonValue &data);

class CartPauseListLogsDataGridSource : public KeyedPagedGridSource<CartModel>
{
    Q_OBJECT
public:
    // `carts` are the first page's carts of the mode.
    CartPauseListLogsDataGridSource(QList<CartModel> carts, StoreModel store, QString query, QString searchField,
                                    QString type, std::function<void()> refresh, bool isCustomer,
                                    ResumeCartServices services, QObject *parent = nullptr);

    // A row's Resume and Cancel buttons.
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString cartIdAt(int row) const;
    // The cart shown under `id`; none when it is not in the grid.
    std::optional<CartModel> cartById(const QString &id) const;
    QStringList shownIds() const;

    const std::function<void()> &refresh() const { return m_refresh; }
    bool isCustomer() const { return m_isCustomer; }

    // Asks for the next page and appends its carts that are new and belong to the mode. A failure is a toast and
    // keeps the rows and the next page. A call while one is running does nothing.
    QCoro::Task<void> handleLoadMoreRows() { return loadMore(); }

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    GridRow rowOf(const CartModel &cart) const;

    StoreModel m_store;
    QString m_query;
    QString m_searchField;
    QString m_type;
    std::function<void()> m_refresh;
    bool m_isCustomer;
    ResumeCartServices m_services;
};

} // namespace pos
