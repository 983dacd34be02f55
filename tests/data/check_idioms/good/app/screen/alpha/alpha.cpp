// Waits for dialogs through openDialogAndWait and registers a route that reaches the context by
// pointer.
QCoro::Task<void> ask(QDialog *dialog)
{
    co_await openDialogAndWait(dialog);
}

QCoro::Task<void> pickOver(QWidget *host, const ScreenContext *context);

void addAlphaRoutes(AppRouter &router, const ScreenContext &context)
{
    // Captures the address, so context has to outlive the handler.
    router.setRoute("/alpha", [context = &context](const RouteMatch &) {
        return whenReady([context] { return new AlphaScreen(*context); });
    });
    const auto reopen = [&](QWidget *host) { return pickOver(host, &context); };
}

void showOver(QWidget *context)
{
    // The widget is also the timer's context object, so the call is dropped if it is destroyed
    // first.
    QTimer::singleShot(0, context, [context] { context->show(); });
}
