QCoro::Task<void> ask(QDialog *dialog)
{
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
}
