/*
 * Uploads one product picture. It resolves the open project, builds the picture's object path,
 * shrinks the bytes on a worker thread, stores them and then asks for the download address. Both
 * store calls run through the course with the write limit, and the first failure returns its
 * Result. The receiver is called only after both calls succeed.
 */
#include "fire_base_manager.h"

#include "cloud_path.h"
#include "images/picture_compression.h"
#include "object_store.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace Tillbook {

FireBaseManager::FireBaseManager(CloudBackend backend, ObjectStore &objects, Session &session,
                                 const Translator &translator, CloudTimeLimits limits)
    : m_course(backend, session, translator, limits)
    , m_objects(objects)
{ }

QCoro::Task<Result> FireBaseManager::uploadTheImage(QString contentType, QByteArray pictureBytes,
                                                    QString productId, UrlReceiver receiver)
{
    const QString prefix = QStringLiteral("Failed to create Lien: ");
    // projectId gives either the open project's id or a Result, already prefixed, to return as is.
    const auto projectId = m_course.projectId(prefix);
    if (const Result *refused = std::get_if<Result>(&projectId))
        co_return *refused;
    const auto path = CloudPath::productPicture(std::get<QString>(projectId), productId);
    if (!path)
        co_return Result::error(prefix + path.error());

    // A camera photo takes a while to shrink: never on the user-interface thread.
    auto shrinking = QtConcurrent::run(compressToTargetSize, pictureBytes);
    const QByteArray shrunk = co_await shrinking;

    // The object store is not owned, so the actions capture it by reference and it must outlive
    // the upload; the path, type and bytes are captured by value.
    ObjectStore &objects = m_objects;
    const QString objectPath = *path;
    CloudServiceCourse::Action<Done> put = [&objects, objectPath, contentType, shrunk] {
        return objects.putObject(objectPath, shrunk, contentType);
    };
    auto putting = m_course.runAction(std::move(put), m_course.limits().write, prefix);
    const auto stored = co_await putting;
    if (const Result *failed = std::get_if<Result>(&stored))
        co_return *failed;

    CloudServiceCourse::Action<QUrl> address = [&objects, objectPath] {
        return objects.downloadUrl(objectPath);
    };
    // Asking for the address is a second call with its own write limit, so the whole upload can
    // take up to twice that limit after the shrinking.
    auto asking = m_course.runAction(std::move(address), m_course.limits().write, prefix);
    const auto url = co_await asking;
    if (const Result *failed = std::get_if<Result>(&url))
        co_return *failed;
    receiver(std::get<QUrl>(url));
    co_return Result::success(QStringLiteral("Lien created successfully"));
}

} // namespace Tillbook
