#pragma once

// The active buybacks of one customer: every pledge still open, newest number first, with what it would cost to buy
// the units back, its dates, its state and the "Update" that starts its saleback. The whole list comes in one reply.

#include "model/invoice.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QList>
#include <QString>

namespace pos {

class ReturnsInFlight;

class ActiveBuybackDataGridSource : public KeyedPagedGridSource<InvoiceModel>
{
    Q_OBJECT
public:
    // The rows of `invoices` in the order given, read at `nowMs`.
    ActiveBuybackDataGridSource(StoreModel store, QList<InvoiceModel> invoices, const ScreenContext &context,
                                qint64 nowMs, QObject *parent = nullptr);

    static QList<GridColumn> columns();
    QList<GridRow> buildPaginatedDataGridRows(const QList<InvoiceModel> &invoices) const;

    // The figures of one pledge.
    static qint64 _getBuybackExpireOnInMilliSec(const InvoiceModel &invoice);
    static QString _getExpiryDay(const InvoiceModel &invoice, qint64 nowMs);
    static double _getTotalPurchase(const InvoiceModel &invoice);
    // None without the invoice's commission rate.
    static std::optional<double> _getTotalCommision(const InvoiceModel &invoice);
    static BuybackStatus _getBuybackStatus(const InvoiceModel &invoice, qint64 nowMs);
    // "{R} BuyBack, {S} SoldBack, {C} Cancelled", each line's figure cut to a whole number before adding.
    static QString buyBackQuickInfo(const QList<PurchaseModel> &lines);

    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    qint64 m_nowMs;
    ReturnsInFlight *m_inFlight = nullptr;
};

// The list's place: fetches the customer's active buybacks when made and shows them, the busy page, the failure or
// "No data present for selected duration !".
class ActiveBuyback : public PagedGridHolder
{
    Q_OBJECT
public:
    ActiveBuyback(StoreModel store, QString customerId, const ScreenContext &context, QWidget *parent = nullptr);

    ActiveBuybackDataGridSource *dataSource() const;
};

} // namespace pos
