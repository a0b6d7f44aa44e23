#include "embedded_objects.h"

#include "cloud_path.h"
#include "io/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tillbook {

namespace {

const QString typeSuffix = QStringLiteral(".content-type");

} // namespace

EmbeddedObjects::EmbeddedObjects(QString folder, Permission permission)
    : m_folder(std::move(folder))
    , m_permission(std::move(permission))
{ }

Expected<QString> EmbeddedObjects::filePath(const QString &objectPath) const
{
    const auto joined = CloudPath::join(objectPath.split(u'/'));
    if (!joined)
        return Expected<QString>::failure(joined.error());
    return QDir(m_folder).filePath(*joined);
}

QCoro::Task<Expected<Done>> EmbeddedObjects::putObject(QString objectPath, QByteArray bytes,
                                                       QString contentType)
{
    const auto path = filePath(objectPath);
    if (!path)
        co_return Expected<Done>::failure(path.error());
    if (m_permission) {
        auto asking = m_permission(objectPath);
        const bool allowed = co_await asking;
        if (!allowed)
            co_return Expected<Done>::failure(u"permission denied: " + objectPath);
    }
    QString error;
    // The media type first: a crash between the two leaves the old picture with a type that
    // fits the new one at worst, never a picture without a type.
    if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
        co_return Expected<Done>::failure(u"cannot make the folder of " + objectPath);
    if (!writeFileAtomically(*path + typeSuffix, contentType.toUtf8(), &error)
        || !writeFileAtomically(*path, bytes, &error))
        co_return Expected<Done>::failure(error);
    co_return Done {};
}

QCoro::Task<Expected<QUrl>> EmbeddedObjects::downloadUrl(QString objectPath)
{
    const auto path = filePath(objectPath);
    if (!path)
        co_return Expected<QUrl>::failure(path.error());
    if (!QFileInfo::exists(*path))
        co_return Expected<QUrl>::failure(u"no object at " + objectPath);
    co_return QUrl::fromLocalFile(*path);
}

QString EmbeddedObjects::contentType(const QString &objectPath) const
{
    const auto path = filePath(objectPath);
    if (!path)
        return {};
    QFile file(*path + typeSuffix);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace Tillbook
