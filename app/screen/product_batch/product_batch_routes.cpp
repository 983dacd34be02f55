/*
 * Registers the product batch grid as a route and hands out factories for the lost stock page and
 * the two mark-as-found dialogs. Pages and dialogs are built later, when the route is matched or a
 * factory is called, so registering sets up closures and makes no widget. The route and the lost
 * stock factory keep the address of the ScreenContext, which therefore has to outlive them.
 */
#include "screen/product_batch/product_batch_routes.h"

#include "bloc_provider/lost_stock_checkbox_counter.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/product_batch/alert_dialog/mark_as_found_for_sn_disabled_product_alert_dialog.h"
#include "screen/product_batch/alert_dialog/serial_number_lost_selector_mark_as_found_alert_dialog.h"
#include "screen/product_batch/lost_stock.h"
#include "screen/product_batch/product_batches_listing_screen.h"

#include <QVBoxLayout>

#include <QPointer>

namespace pos {

void addProductBatchRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::lostStockScreen, lostStockScreenFactory(context));
    providePage(context, pages::markAsFoundQuantityDialog, markAsFoundQuantityDialogFactory());
    providePage(context, pages::markAsFoundSerialsDialog, markAsFoundSerialsDialogFactory());
    const ScreenContext *shared = &context;
    QPointer<AuthenticationProvider> session(context.session);
    // The session is read again at every match, so a page built after sign-in sees the store and
    // terminal present by then. The QPointer turns null if the session object is deleted, which
    // also leads to the loading page.
    router.setRoute(paths::inventoryProductBatches, [shared, session](const RouteMatch &) -> QWidget * {
        if (!session || !session->store() || !session->terminal())
            return buildShellLoadingPage();
        return new ProductBatchesListingScreen(*session->store(), *session->terminal(), session->staff(), *shared);
    });
}

StorePageFactory lostStockScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        auto *page = new QWidget(parent);
        page->setObjectName(QStringLiteral("lostStockPage"));
        // Made before the screen, so the counter is already a child of the page while the screen's
        // constructor runs. The page owns it and deletes it.
        new LostStockCheckboxCounterProvider(page);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ProductBatchLostStockScreen(store, *shared, page));
        return page;
    };
}

BatchDialogFactory markAsFoundQuantityDialogFactory()
{
    return [](const ProductBatchModel &batch, QWidget *parent) -> QDialog * {
        return new MarkAsFoundForSNDisabledProductAlertDialog(batch, parent);
    };
}

BatchDialogFactory markAsFoundSerialsDialogFactory()
{
    return [](const ProductBatchModel &batch, QWidget *parent) -> QDialog * {
        return new SerialNumberLostSelectorMarkAsFoundAlertDialog(batch, parent);
    };
}

} // namespace pos
