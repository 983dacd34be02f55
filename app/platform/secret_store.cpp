#include "platform/secret_store.h"

#include <QCoreApplication>

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace pos {

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
// Jobs finish inside their own signal; they are deleted once control is back in the event loop.
struct KeychainJobDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

namespace {

template<typename Job>
std::unique_ptr<Job, KeychainJobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<Job, KeychainJobDeleter> job(new Job(service));
    job->setAutoDelete(false);
    // Never let the library keep a secret in a plain settings file.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it to finish.
QCoro::Task<void> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

} // namespace

SecretStoreError::SecretStoreError(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

SecretStore::SecretStore()
    : SecretStore(defaultServiceName())
{
}

SecretStore::SecretStore(QString service)
    : m_service(std::move(service))
{
}

QString SecretStore::defaultServiceName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("marvessa") : name;
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key) const
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        throw SecretStoreError(job->error(),
                               QStringLiteral("The secret store could not be read: %1").arg(job->errorString()));
    }
}

QCoro::Task<void> SecretStore::write(QString key, QString value) const
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw SecretStoreError(job->error(),
                               QStringLiteral("The secret store could not be written: %1").arg(job->errorString()));
}

QCoro::Task<void> SecretStore::remove(QString key) const
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecretStoreError(
            job->error(), QStringLiteral("The secret store could not remove an entry: %1").arg(job->errorString()));
}

} // namespace pos
