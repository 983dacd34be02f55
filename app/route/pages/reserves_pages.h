#pragma once

// The pages the reserves module gives to others.

#include "route/page_registry.h"

#include <QtContainerFwd>
#include <QtGlobal>

#include <functional>

class QString;
class QWidget;

namespace pos {

class InvoiceModel;
class StoreModel;
enum class ReserveType;

// A grid of a store's open purchase reserves with a tick box per row, all rows at once: the view, and the invoices
// ticked on it in the order the grid lists its selection.
struct TickedReserveGrid
{
    QWidget *view = nullptr;
    std::function<QList<InvoiceModel>()> ticked;
};
using PurchaseReserveGridFactory =
    std::function<TickedReserveGrid(const StoreModel &store, qint64 from, qint64 to, const QString &query,
                                    const QString &searchField, QWidget *parent)>;
// The page that settles several reserved invoices of one kind together.
using BulkSettleScreenFactory = std::function<QWidget *(ReserveType reserveType, const QList<InvoiceModel> &invoices)>;
// The sales (false) or purchase (true) reserve report of a store.
using ReserveReportFactory = std::function<QWidget *(bool purchase, const StoreModel &store, QWidget *parent)>;

namespace pages {
// The supplier's unpaid invoices' grid and its bulk settle page.
inline constexpr PageKey<PurchaseReserveGridFactory> purchaseReserveGrid{"reserves/purchaseReserveGrid"};
inline constexpr PageKey<BulkSettleScreenFactory> bulkSettleScreen{"reserves/bulkSettleScreen"};
// The reserve reports the reports hub shows.
inline constexpr PageKey<ReserveReportFactory> reserveReportScreen{"reserves/reserveReportScreen"};
inline constexpr PageKeyName reservesPageKeys[] = {purchaseReserveGrid, bulkSettleScreen, reserveReportScreen};
} // namespace pages

} // namespace pos
