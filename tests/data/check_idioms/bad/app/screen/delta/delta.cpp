// Registers the delta route and page, beside coroutines that wait for a key-store job or a dialog.
QCoro::Task<void> pickOver(QWidget *host,
                           const ScreenContext &context)
{
    co_return;
}

void addDeltaRoutes(AppRouter &router, const ScreenContext &context)
{
    // The handler holds its own copy of context, while the page factory below holds a reference,
    // so context has to outlive that factory.
    router.setRoute("/delta", [context](const RouteMatch &) { return new DeltaScreen(context); });
    providePage(context, pages::deltaList, [store, &context](QWidget *parent) { return new DeltaList(context, parent); });
}

// The key-store job is allowed only where the key store lives.
QCoro::Task<void> run(QKeychain::Job *job)
{
    co_await qCoro(job, &QKeychain::Job::finished);
}

QCoro::Task<void> choose(QDialog *dialog)
{
    const DialogOutcome outcome = co_await DialogClosed(dialog);
}
