#pragma once

#include "cloud_test_support.h"
#include "deployment_config.h"

#include <QProcessEnvironment>
#include <QUrl>

namespace Tillbook {

// The Firebase backend against the emulators named by the standard variables (CTest sets them
// for the emulator runs; scripts/firebase-emulators starts the emulators). It signs in a test
// account so that the access rules let it through, and starts from an empty database: the
// emulator runs are serial (one CTest resource lock).
std::unique_ptr<BackendUnderTest> makeFirebaseBackend(const QString &folder);

// The demo project the emulators serve.
DeploymentConfig emulatorDeployment();
// "http://host:port/" of the emulator named by `variable` (FIRESTORE_EMULATOR_HOST...).
QUrl emulatorAddress(const char *variable);
// Removes every Firestore document of the demo project.
void clearEmulatedDocuments();

} // namespace Tillbook
