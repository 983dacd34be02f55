#pragma once

#include "route/screen_context.h"

namespace pos {

class AppRouter;

// "/terminal/supplier/create-supplier": the create form for the session's store, the navigation's text as the name.
void addSupplierRoutes(AppRouter &router, const ScreenContext &context);

} // namespace pos
