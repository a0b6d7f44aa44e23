/*
 * Finds and reads the deployment file into a DeploymentConfig that starts from its defaults. The
 * caller gets either a full set of values or one failure message that begins with the file path.
 */
#include "deployment_config.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace Tillbook {

QString DeploymentConfig::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("deployment.json"));
}

Expected<DeploymentConfig> DeploymentConfig::load(const QString &path)
{
    DeploymentConfig config;
    QFile file(path);
    if (!file.exists())
        return config;
    if (!file.open(QIODevice::ReadOnly))
        return Expected<DeploymentConfig>::failure(path + u": " + file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Expected<DeploymentConfig>::failure(path + u": not a JSON object ("
                                                   + parseError.errorString() + u")");
    const QJsonObject object = document.object();

    // Pairs each known key with the member it fills. A key absent from the file leaves that
    // member's default in place.
    const std::pair<const char *, QString *> fields[] = {
        {"apiKey", &config.apiKey},
        {"projectId", &config.projectId},
        {"storageBucket", &config.storageBucket},
        {"connectionTestHost", &config.connectionTestHost},
        {"networkTimeSite", &config.networkTimeSite},
        {"supportAddress", &config.supportAddress},
        {"printJobName", &config.printJobName},
    };
    for (const auto &[key, target] : fields) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        // One non-text value, such as a number, refuses the whole file rather than that key alone.
        // A present text value replaces the default even when trimming leaves it empty, which for
        // apiKey turns usesFirebase off.
        if (!value.isString())
            return Expected<DeploymentConfig>::failure(path + u": \"" + QLatin1String(key)
                                                       + u"\" must be text");
        *target = value.toString().trimmed();
    }
    return config;
}

} // namespace Tillbook
