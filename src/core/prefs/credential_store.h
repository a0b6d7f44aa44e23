#pragma once

#include <QCoroTask>
#include <QString>

namespace Tillbook {

// The operating system's protected per-user storage for secrets (a remembered password, a
// refresh token). Secrets go nowhere else: never into the preferences file or a log.
class CredentialStore
{
public:
    enum class Status {
        Ok,
        NotFound, // nothing is stored under the key
        Unavailable, // no keyring can be reached: nothing is remembered
        Failed, // the keyring answered with an error
    };

    struct Reply
    {
        Status status = Status::Ok;
        QString secret; // the secret read, for a successful read
        QString message; // why it failed, in words the user may be shown
        bool ok() const { return status == Status::Ok; }
    };

    virtual ~CredentialStore() = default;

    virtual QCoro::Task<Reply> readSecret(const QString &key) = 0;
    virtual QCoro::Task<Reply> writeSecret(const QString &key, const QString &secret) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<Reply> removeSecret(const QString &key) = 0;
};

} // namespace Tillbook
