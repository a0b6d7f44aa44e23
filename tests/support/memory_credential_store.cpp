/*
 * Keeps secrets in a hash for tests; each call finishes its task at once. While unavailable, every
 * operation answers Unavailable and leaves the hash as it is.
 */
#include "memory_credential_store.h"

namespace Tillbook {

CredentialStore::Reply MemoryCredentialStore::unavailable() const
{
    return {Status::Unavailable, {}, QStringLiteral("No keyring is available.")};
}

QCoro::Task<CredentialStore::Reply> MemoryCredentialStore::readSecret(const QString &key)
{
    // Counted before the availability check, so reads() also includes reads answered Unavailable.
    ++m_reads;
    if (!m_available)
        co_return unavailable();
    const auto found = m_secrets.constFind(key);
    if (found == m_secrets.constEnd())
        co_return Reply {Status::NotFound, {}, QStringLiteral("Nothing is stored.")};
    co_return Reply {Status::Ok, *found, {}};
}

QCoro::Task<CredentialStore::Reply> MemoryCredentialStore::writeSecret(const QString &key,
                                                                       const QString &secret)
{
    if (!m_available)
        co_return unavailable();
    // Replaces any secret already stored under the key.
    m_secrets.insert(key, secret);
    co_return Reply {};
}

QCoro::Task<CredentialStore::Reply> MemoryCredentialStore::removeSecret(const QString &key)
{
    if (!m_available)
        co_return unavailable();
    // Removing a key that is not stored still answers with a default Reply.
    m_secrets.remove(key);
    co_return Reply {};
}

} // namespace Tillbook
