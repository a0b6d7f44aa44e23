#pragma once

#include "cloud_test_support.h"
#include "deployment_config.h"

#include <QProcessEnvironment>
#include <QUrl>

namespace Tillbook {

// The Firebase backend against the emulators named by the standard variables (CTest sets them
// for the emulator runs; scripts/firebase-emulators starts the emulators). Its calls carry the
// emulators' owner token, which passes every access rule, until the rules are switched on;
// then they carry the signed-in account's ID token. It starts from an empty database and no
// accounts: the emulator runs are serial (one CTest resource lock).
std::unique_ptr<BackendUnderTest> makeFirebaseBackend(const QString &folder);

// The demo project the emulators serve.
DeploymentConfig emulatorDeployment();
// "http://host:port/" of the emulator named by `variable` (FIRESTORE_EMULATOR_HOST...).
QUrl emulatorAddress(const char *variable);
// Removes every Firestore document of the demo project.
void clearEmulatedDocuments();
// Follows the verification link the Auth emulator "sent" to `email`, as its owner would.
void verifyEmulatedEmail(const QString &email);
// Removes every account of the demo project from the Auth emulator.
void clearEmulatedAccounts();

} // namespace Tillbook
