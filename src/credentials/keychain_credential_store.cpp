/*
 * Stores, reads and removes secrets in the system keyring through QtKeychain jobs. Each call makes
 * a job for the service name and key, and run starts the job and waits for its finished signal.
 * replyOf then turns the job's error into a status and message. Removing an absent key counts as
 * success.
 */
#include "keychain_credential_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace Tillbook {

namespace {

CredentialStore::Reply replyOf(const QKeychain::Job &job)
{
    CredentialStore::Reply reply;
    // Only NoError returns without a message. A missing keyring gets a fixed text, and other
    // failures take the keyring's own error text.
    switch (job.error()) {
    case QKeychain::NoError:
        reply.status = CredentialStore::Status::Ok;
        return reply;
    case QKeychain::EntryNotFound:
        reply.status = CredentialStore::Status::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        reply.status = CredentialStore::Status::Unavailable;
        reply.message = QStringLiteral("No keyring is available on this computer: the password "
                                       "is not remembered.");
        return reply;
    default:
        reply.status = CredentialStore::Status::Failed;
        break;
    }
    // The keyring's own text names the failure; it never contains the secret.
    reply.message = job.errorString();
    return reply;
}

// Runs a job to its end. The job deletes itself later; the pointer is ours until then.
template<typename Job>
QCoro::Task<CredentialStore::Reply> run(Job *job)
{
    // With auto-delete off, the unique_ptr owns the job and deletes it when run returns.
    job->setAutoDelete(false);
    std::unique_ptr<Job> owner(job);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    CredentialStore::Reply reply = replyOf(*job);
    // Only a read job carries a secret, and only when it succeeded.
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
        if (reply.ok())
            reply.secret = job->textData();
    }
    co_return reply;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{ }

QCoro::Task<CredentialStore::Reply> KeychainCredentialStore::readSecret(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    auto reading = run(job);
    co_return co_await reading;
}

QCoro::Task<CredentialStore::Reply> KeychainCredentialStore::writeSecret(const QString &key,
                                                                         const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    auto writing = run(job);
    co_return co_await writing;
}

QCoro::Task<CredentialStore::Reply> KeychainCredentialStore::removeSecret(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    auto removing = run(job);
    CredentialStore::Reply reply = co_await removing;
    // A missing entry counts as already removed: the reply is replaced by a default Reply, which
    // drops the not-found message.
    if (reply.status == Status::NotFound)
        reply = Reply {};
    co_return reply;
}

} // namespace Tillbook
