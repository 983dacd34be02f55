QCoro::Task<void> pickOver(QWidget *host,
                           const ScreenContext &context)
{
    co_return;
}

void addDeltaRoutes(AppRouter &router, const ScreenContext &context)
{
    router.setRoute("/delta", [context](const RouteMatch &) { return new DeltaScreen(context); });
    providePage(context, pages::deltaList, [store, &context](QWidget *parent) { return new DeltaList(context, parent); });
}
