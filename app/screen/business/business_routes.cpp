#include "screen/business/business_routes.h"

#include "screen/business/business_services.h"
#include "screen/business/list_business_screen.h"

namespace pos {

BusinessListFactory businessListScreenFactory(const ScreenContext &context)
{
    return [&context](std::function<void(StoreModel)> onStoreSelected, std::function<void()> afterStoreSelected,
                      QWidget *parent) -> QWidget * {
        return new ListBusinessScreen(std::move(onStoreSelected), std::move(afterStoreSelected),
                                      BusinessServices::fromContext(context), parent);
    };
}

} // namespace pos
