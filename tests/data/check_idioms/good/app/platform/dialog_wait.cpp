// The one place that may await a dialog's signal itself.
QCoro::Task<int> waitFor(QDialog *dialog)
{
    co_await qCoro(dialog, &QDialog::finished);
    co_return 0;
}
