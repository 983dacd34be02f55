#pragma once

// The rows of the buyback extension history: one per extension payment, with its date, time, reprint, amounts,
// pledge, the pledge's unit counts and the people and till involved; further pages come as the user scrolls on.

#include "model/store.h"
#include "model/transaction_model.h"
#include "route/screen_context.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace pos {

// What one history list asks for.
struct BuyBackExtendFilters
{
    StoreModel store;
    QDateTime from;
    QDateTime to;
    QString query;
    QString searchField = QStringLiteral("number");
    QString customerId;
    QString staffId;
    QString terminalId;
};

// The transaction type of an extension payment.
inline const QString kBuyBackExtendType = QStringLiteral("BuyBackPurchase Extend");

class BuyBackExtendTransactionHistoryLogsDataGridSource : public KeyedPagedGridSource<TransactionModel>
{
    Q_OBJECT
public:
    BuyBackExtendTransactionHistoryLogsDataGridSource(BuyBackExtendFilters filters, const ScreenContext &context,
                                                      QList<TransactionModel> firstPage, QObject *parent = nullptr);

    static QList<GridColumn> columns();
    QList<GridRow> buildPaginatedDataGridRows(const QList<TransactionModel> &transactions) const;
    const BuyBackExtendFilters &filters() const { return m_filters; }

    // Page `page` of the history.
    static QCoro::Task<ApiResponse> request(BuyBackExtendFilters filters, int page);
    // The transactions of a reply's data; throws when they cannot be read.
    static QList<TransactionModel> readTransactions(const JsonValue &data);

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    QList<GridRow> rowsOf(QList<TransactionModel> transactions);

    BuyBackExtendFilters m_filters;
    const ScreenContext *m_context = nullptr;
};

} // namespace pos
