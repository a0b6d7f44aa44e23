#pragma once

#include "document_store.h"
#include "firebase_connection_test.h"
#include "firestore_document_store.h"
#include "i18n/translator.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "session/session.h"

#include <QNetworkAccessManager>

#include <functional>
#include <memory>

namespace Tillbook::Bench {

// The Firestore emulator that FIRESTORE_EMULATOR_HOST names, written to and read with the
// emulator's owner access: the cloud benchmarks measure the transfer, not the access rules.
class EmulatedFirestore
{
public:
    // Nothing, with the reason in `error`, when the variable is unset or unusable.
    static std::unique_ptr<EmulatedFirestore> open(QString *error);

    CloudBackend backend() { return {*m_documents, *m_connection}; }

private:
    EmulatedFirestore() = default;

    QNetworkAccessManager m_network;
    std::unique_ptr<IdTokenSource> m_tokens;
    std::unique_ptr<FirestoreDocumentStore> m_documents;
    std::unique_ptr<FirebaseConnectionTest> m_connection;
};

// What a cloud service is built on: a session with the project `projectId` open (box prefix
// "bench_<projectId>"), preferences in `folder` and the texts of the interface.
struct ServiceSurroundings
{
    ServiceSurroundings(const QString &folder, const QString &projectId);

    Session session;
    PreferencesStore preferencesStore;
    MemoryCredentialStore credentials;
    AppPreferences preferences;
    Translator translator;
};

// Runs `measure` on the embedded backend (a fresh database), then on the Firestore emulator
// when FIRESTORE_EMULATOR_HOST names one (else it says why not). The program's exit status.
int measureBothBackends(const std::function<void(const char *name, CloudBackend)> &measure);

} // namespace Tillbook::Bench
