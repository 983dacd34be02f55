// The one place that may await a dialog's signal itself, and the awaiter it is made of.
QCoro::Task<int> waitFor(QDialog *dialog)
{
    co_await qCoro(dialog, &QDialog::finished);
    co_return 0;
}

QCoro::Task<int> waitForClosed(QDialog *dialog)
{
    co_return (co_await DialogClosed(dialog)).result;
}
