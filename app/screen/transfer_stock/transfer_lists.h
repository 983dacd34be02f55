#pragma once

// The sent and the received sides of transfers, which differ only in data: the lists of transfers (one row each,
// searchable by transfer id, an "Update" button opening the transfer's items) and the lists of a transfer's items
// (tick boxes for the items that can still be cancelled or accepted, search with suggestions, sort, and the
// floating buttons that open the action screen for the ticked items).

#include "model/stock_transfer/stock_transfer_item_model.h"
#include "model/stock_transfer/stock_transfer_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "screen/transfer_stock/stock_item_selection_bloc.h"
#include "screen/transfer_stock/transfer_grid.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QCheckBox>
#include <QList>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace pos {

class CountBadgeButton;
class SuggestionField;

enum class TransferSide { sent, received };

// ---- transfers ----

struct TransferListQuery
{
    StoreModel store;
    QString query;
};

class TransferListSource : public KeyedPagedGridSource<StockTransferModel>
{
    Q_OBJECT
public:
    static QList<GridColumn> gridColumns(TransferSide side);
    QList<GridRow> buildPaginatedDataGridRows(const QList<StockTransferModel> &transfers) const;
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    TransferSide side() const { return m_side; }

protected:
    TransferListSource(TransferSide side, TransferListQuery query, StockItemSelectionBloc &bloc,
                       const ScreenContext &context, QList<StockTransferModel> firstPage, QObject *parent);
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    TransferSide m_side;
    TransferListQuery m_query;
    StockItemSelectionBloc &m_bloc;
    const ScreenContext *m_context = nullptr;
    QSet<QString> m_seen;
};

// A transfer row's "Update": empties the side's ticks and opens the transfer's items.
class TransferIdButton : public QPushButton
{
    Q_OBJECT
public:
    TransferIdButton(TransferSide side, int transferId, StockItemSelectionBloc &bloc, const ScreenContext &context,
                     QWidget *parent = nullptr);
};

class TransferListTable : public PagedGridHolder
{
    Q_OBJECT
public:
    TransferListTable(TransferSide side, StockItemSelectionBloc &bloc, const ScreenContext &context,
                      QWidget *parent = nullptr);
    void build(const TransferListQuery &query);
    TransferListSource *source() const;

private:
    TransferSide m_side;
    StockItemSelectionBloc &m_bloc;
    const ScreenContext *m_context = nullptr;
};

class TransferListScreen : public QWidget
{
    Q_OBJECT
public:
    QLineEdit *searchField() const { return m_search; }
    TransferListTable *table() const { return m_table; }

protected:
    TransferListScreen(TransferSide side, StoreModel store, StockItemSelectionBloc &bloc, const ScreenContext &context,
                       QWidget *parent);

private:
    TransferListQuery m_query;
    QLineEdit *m_search;
    TransferListTable *m_table;
};

// ---- a transfer's items ----

struct TransferItemQuery
{
    StoreModel store;
    QString query;
    QString orderBy = QStringLiteral("name");
    QString sortBy = QStringLiteral("asc");
    int transferId = 0;
};

class TransferItemSource : public KeyedPagedGridSource<StockTransferItemModel>
{
    Q_OBJECT
public:
    static QList<GridColumn> gridColumns(TransferSide side);
    QList<GridRow> buildPaginatedDataGridRows(const QList<StockTransferItemModel> &items) const;
    // Every held item that can be ticked, in row order.
    QList<StockTransferItemModel> tickableItems() const;
    // The select-all heading: ticks every loaded item that can be ticked, or unticks everything.
    void toggleAll();

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    void activate(int row, const QString &key) override;
    TransferSide side() const { return m_side; }

protected:
    TransferItemSource(TransferSide side, TransferItemQuery query, StockItemSelectionBloc &bloc,
                       const ScreenContext &context, QList<StockTransferItemModel> firstPage, QObject *parent);
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    TransferSide m_side;
    TransferItemQuery m_query;
    StockItemSelectionBloc &m_bloc;
    const ScreenContext *m_context = nullptr;
    QSet<QString> m_seen;
    bool m_anySelected = false;
};

// An item row's tick box; fixed and clear for an item that is cancelled or transferred.
class StockItemTickBox : public QCheckBox
{
    Q_OBJECT
public:
    StockItemTickBox(StockTransferItemModel item, StockItemSelectionBloc &bloc, QWidget *parent = nullptr);

private:
    StockTransferItemModel m_item;
    StockItemSelectionBloc &m_bloc;
};

// A received item's "View/Edit": the batch viewer of the product it became, searched for its new SKU.
class ReceivedStockActionButton : public QPushButton
{
    Q_OBJECT
public:
    ReceivedStockActionButton(StockTransferItemModel item, const ScreenContext &context, QWidget *parent = nullptr);
};

class TransferItemTable : public PagedGridHolder
{
    Q_OBJECT
public:
    TransferItemTable(TransferSide side, StockItemSelectionBloc &bloc, const ScreenContext &context,
                      QWidget *parent = nullptr);
    void build(const TransferItemQuery &query);
    TransferItemSource *source() const;

private:
    TransferSide m_side;
    StockItemSelectionBloc &m_bloc;
    const ScreenContext *m_context = nullptr;
};

class TransferItemListScreen : public QWidget
{
    Q_OBJECT
public:
    SuggestionField *searchField() const { return m_search; }
    QComboBox *sortFieldBox() const { return m_sortField; }
    QComboBox *sortDirectionBox() const { return m_sortDirection; }
    TransferItemTable *table() const { return m_table; }
    CountBadgeButton *cancelButton() const { return m_cancel; }
    // The received side only.
    CountBadgeButton *acceptButton() const { return m_accept; }
    const TransferItemQuery &query() const { return m_query; }

protected:
    TransferItemListScreen(TransferSide side, StoreModel store, int transferId, StockItemSelectionBloc &bloc,
                           const ScreenContext &context, QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeButtons();

    TransferSide m_side;
    TransferItemQuery m_query;
    StockItemSelectionBloc &m_bloc;
    const ScreenContext *m_context = nullptr;
    transfer::SearchSortControls m_controls;
    SuggestionField *m_search = nullptr;
    QComboBox *m_sortField = nullptr;
    QComboBox *m_sortDirection = nullptr;
    TransferItemTable *m_table = nullptr;
    CountBadgeButton *m_cancel = nullptr;
    CountBadgeButton *m_accept = nullptr;
};

} // namespace pos
