#pragma once

#include "prefs/credential_store.h"

namespace Tillbook {

// Secrets in the operating system's keyring (Secret Service on Linux, the Keychain on macOS,
// the Credential Manager on Windows). Where no keyring answers, every call reports
// Status::Unavailable and nothing is remembered; there is no plain-text fallback.
class KeychainCredentialStore final : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Tillbook"));

    QCoro::Task<Reply> readSecret(const QString &key) override;
    QCoro::Task<Reply> writeSecret(const QString &key, const QString &secret) override;
    QCoro::Task<Reply> removeSecret(const QString &key) override;

private:
    QString m_service;
};

} // namespace Tillbook
