#pragma once

#include "records/expected.h"

#include <QString>

namespace Tillbook {

// The values a deployment supplies, read from "deployment.json" in the user's config folder.
// Without the file, or without its cloud keys, the till runs on the embedded backend; the
// other values then keep their defaults. Unknown keys are ignored so an older program reads a
// newer file.
struct DeploymentConfig
{
    // The Firebase project; all three are needed to use it.
    QString apiKey;
    QString projectId;
    QString storageBucket;

    // The host the connection test resolves.
    QString connectionTestHost = QStringLiteral("www.google.com");
    // The site whose HTTP date answers the network time.
    QString networkTimeSite = QStringLiteral("https://www.google.com");
    // Shown when a shop's project is switched off.
    QString supportAddress = QStringLiteral("support@tillbook.app");
    // The document name of raw print jobs.
    QString printJobName = QStringLiteral("Tillbook receipt");

    bool usesFirebase() const
    {
        return !apiKey.isEmpty() && !projectId.isEmpty() && !storageBucket.isEmpty();
    }

    // The file's usual place: deployment.json in the application's config folder.
    static QString defaultPath();
    // A missing file gives the defaults; a file that cannot be read or is not a JSON object, or
    // a key holding something other than text, is a failure naming the file and the key.
    static Expected<DeploymentConfig> load(const QString &path);
};

} // namespace Tillbook
