// A key-store job is no dialog: its finished signal is awaited as it is.
QCoro::Task<void> run(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}
