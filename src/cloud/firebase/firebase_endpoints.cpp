#include "firebase_endpoints.h"

#include <QUrl>

namespace Tillbook {

namespace {

// The host of a "host:port" value ("[::1]:8080" for IPv6), or nothing when it is not one.
std::optional<QString> hostOf(const QString &value)
{
    const QUrl url(u"http://" + value);
    if (value.contains(u'/') || !url.isValid() || url.host().isEmpty() || url.port() <= 0)
        return std::nullopt;
    return url.host();
}

} // namespace

Expected<FirebaseEndpoints> FirebaseEndpoints::fromConfig(const DeploymentConfig &config,
                                                          const QProcessEnvironment &environment)
{
    if (!config.usesFirebase())
        return Expected<FirebaseEndpoints>::failure(
            QStringLiteral("the cloud configuration needs an API key, a project id and a "
                           "storage bucket"));
    FirebaseEndpoints endpoints;
    endpoints.projectId = config.projectId;
    endpoints.apiKey = config.apiKey;
    endpoints.storageBucket = config.storageBucket;
    endpoints.connectionTestHost = config.connectionTestHost;

    const struct
    {
        const char *variable;
        QList<QString *> bases;
        QString suffixes[2];
    } emulators[] = {
        {"FIRESTORE_EMULATOR_HOST", {&endpoints.firestore}, {}},
        {"FIREBASE_AUTH_EMULATOR_HOST",
         {&endpoints.identityToolkit, &endpoints.secureToken},
         // The Auth emulator serves both APIs under their host names as path prefixes.
         {QStringLiteral("/identitytoolkit.googleapis.com"),
          QStringLiteral("/securetoken.googleapis.com")}},
        {"FIREBASE_STORAGE_EMULATOR_HOST", {&endpoints.storage}, {}},
    };
    for (const auto &emulator : emulators) {
        const QString value = environment.value(QLatin1String(emulator.variable)).trimmed();
        if (value.isEmpty())
            continue;
        const auto host = hostOf(value);
        if (!host)
            return Expected<FirebaseEndpoints>::failure(
                QStringLiteral("%1 must be \"host:port\", not \"%2\"")
                    .arg(QLatin1String(emulator.variable), value));
        for (qsizetype index = 0; index < emulator.bases.size(); ++index)
            *emulator.bases[index] = u"http://" + value + emulator.suffixes[index];
        // Offline tests must not depend on the real host: the emulator's is what matters.
        if (!endpoints.usesEmulators)
            endpoints.connectionTestHost = *host;
        endpoints.usesEmulators = true;
    }
    return endpoints;
}

} // namespace Tillbook
