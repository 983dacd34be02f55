#include "screen/reconciliation_reports/reconciliation_reports_routes.h"

#include "screen/reconciliation_reports/reconciliation_reports_screen.h"

namespace pos {

void addReconciliationReportsRoutes(AppRouter &, const ScreenContext &) {}

StorePageFactory reconciliationReportsScreenFactory(const ScreenContext &)
{
    return [](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new ReconciliationReportsScreen(store, parent);
    };
}

} // namespace pos
