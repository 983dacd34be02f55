// Coroutines that open a dialog and wait for one of its signals through qCoro, beside a route that
// builds a BetaScreen.
QCoro::Task<void> ask(QDialog *dialog)
{
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
}

void addBetaRoutes(AppRouter &router, const ScreenContext &context)
{
    // The handler captures this copy by value, so it does not depend on how long the caller's
    // context lives.
    const ScreenContext shared = context;
    router.setRoute("/beta", [shared](const RouteMatch &) { return new BetaScreen(shared); });
}

QCoro::Task<void> confirm(QMessageBox *box)
{
    box->open();
    co_await qCoro(box,
                   &QMessageBox::finished);
}

// A ScreenContext copy named in a comment is no breach, nor "ScreenContext services" in a text.
BetaScreen::BetaScreen(StoreModel store,
                       ScreenContext
                           services,
                       QWidget *parent)
{
}

QCoro::Task<void> pay(QWidget *host)
{
    auto *confirm = new pos::CardPaymentConfirmationAlertDailog(host);
    co_await qCoro(confirm, &pos::CardPaymentConfirmationAlertDailog::accepted);
    auto *batches = new BatchSelectorForSales(host);
    co_await qCoro(batches,
                   &BatchSelectorForSales::rejected);
}
