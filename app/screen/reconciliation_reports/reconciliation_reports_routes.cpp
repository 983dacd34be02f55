/*
 * Provides the stock-take task report's page factory under its page key; the factory captures
 * nothing from the context, so a page is built from the store and parent alone.
 */
#include "screen/reconciliation_reports/reconciliation_reports_routes.h"

#include "screen/reconciliation_reports/reconciliation_reports_screen.h"

namespace pos {

StorePageFactory reconciliationReportsScreenFactory(const ScreenContext &)
{
    return [](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new ReconciliationReportsScreen(store, parent);
    };
}

void addReconciliationReportsRoutes(AppRouter &, const ScreenContext &context)
{
    providePage(context, pages::reconciliationReportsScreen, reconciliationReportsScreenFactory(context));
}

} // namespace pos
