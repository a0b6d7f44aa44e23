/*
 * Stores each product picture as a file under the folder and leaves its media type to the backend.
 * Every operation first turns the object path into a file path through CloudPath::join, so a path
 * it refuses fails before any file or database is touched. putObject has the backend admit the
 * object before it writes the file. downloadUrl and contentType only read, and contentType answers
 * empty unless the file exists.
 */
#include "embedded_objects.h"

#include "cloud_path.h"
#include "embedded_backend.h"
#include "io/durable_file.h"

#include <QDir>
#include <QFileInfo>

namespace Tillbook {

EmbeddedObjects::EmbeddedObjects(QString folder, EmbeddedBackend &backend)
    : m_folder(std::move(folder))
    , m_backend(backend)
{ }

Expected<QString> EmbeddedObjects::filePath(const QString &objectPath) const
{
    // The object path is split at slashes and CloudPath::join accepts or refuses the segments; its
    // error is passed on unchanged.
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
    // The media type is recorded first: a crash before the picture is written leaves the old
    // picture with a type that fits the new one at worst, never a picture without a type.
    auto admitting = m_backend.admitObject(objectPath, bytes.size(), contentType);
    const Expected<Done> admitted = co_await admitting;
    if (!admitted)
        co_return admitted;
    QString error;
    // mkpath also succeeds when the folder already exists, so only a failure to create it ends the
    // store here.
    if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
        co_return Expected<Done>::failure(u"cannot make the folder of " + objectPath);
    // The error text is filled in by writeFileAtomically and returned as the failure.
    if (!writeFileAtomically(*path, bytes, &error))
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

QCoro::Task<QString> EmbeddedObjects::contentType(QString objectPath)
{
    const auto path = filePath(objectPath);
    if (!path || !QFileInfo::exists(*path))
        co_return QString();
    // The type is read from the backend's database and not from the file; the file only decides
    // whether an answer is given at all.
    auto reading = m_backend.objectContentType(objectPath);
    co_return co_await reading;
}

} // namespace Tillbook
