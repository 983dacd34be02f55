QCoro::Task<void> ask(QDialog *dialog)
{
    co_await openDialogAndWait(dialog);
}
