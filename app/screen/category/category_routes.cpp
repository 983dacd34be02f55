/*
 * Registers the category pages: three page factories are provided under their page keys, and the
 * inventory path gets a route that builds the list from the session's store, staff and terminal.
 * The factories serve callers that bring their own store, while the route takes it from the
 * session. Every lambda here keeps a pointer to the ScreenContext instead of a copy, so the
 * context must outlive the router and the factories.
 */
#include "screen/category/category_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "route/shell_loading_page.h"
#include "screen/category/category_form_screens.h"
#include "screen/category/list_category_screen.h"

#include <QPointer>

namespace pos {

void addCategoryRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::categoryListScreen, categoryListScreenFactory(context));
    providePage(context, pages::createCategoryScreen, createCategoryScreenFactory(context));
    providePage(context, pages::createNamedCategoryScreen, createNamedCategoryScreenFactory(context));
    const ScreenContext *shared = &context;
    // The route reads the session when it is opened, not when it is registered, so a store or
    // terminal set later is picked up.
    QPointer<AuthenticationProvider> session(context.session);
    router.setRoute(paths::inventoryCategories, [shared, session](const RouteMatch &) -> QWidget * {
        // The shell's rule for its pages: "Loading ..." while the session's store or terminal is missing.
        if (!session || !session->store() || !session->terminal())
            return buildShellLoadingPage();
        return new ListCategoryScreen(*session->store(), session->staff(), session->terminal(), *shared);
    });
}

StorePageFactory categoryListScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        // No staff or terminal is known on this path, so the list's query carries both as empty.
        return new ListCategoryScreen(store, std::nullopt, std::nullopt, *shared, parent);
    };
}

StorePageFactory createCategoryScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        return new CreateCategoryScreen(store, std::nullopt, *shared, parent);
    };
}

NamedStorePageFactory createNamedCategoryScreenFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, const QString &name, QWidget *parent) -> QWidget * {
        return new CreateCategoryScreen(store, name, *shared, parent);
    };
}

} // namespace pos
