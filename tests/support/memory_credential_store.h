#pragma once

#include "prefs/credential_store.h"

#include <QHash>

namespace Tillbook {

// A keyring in memory for tests. setAvailable(false) plays a computer without a keyring.
class MemoryCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<Reply> readSecret(const QString &key) override;
    QCoro::Task<Reply> writeSecret(const QString &key, const QString &secret) override;
    QCoro::Task<Reply> removeSecret(const QString &key) override;

    void setAvailable(bool available) { m_available = available; }
    const QHash<QString, QString> &secrets() const { return m_secrets; }
    // How many times a secret was asked for.
    int reads() const { return m_reads; }

private:
    Reply unavailable() const;

    QHash<QString, QString> m_secrets;
    bool m_available = true;
    int m_reads = 0;
};

} // namespace Tillbook
