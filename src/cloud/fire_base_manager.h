#pragma once

#include "cloud_service_course.h"

#include <QUrl>

#include <functional>

namespace Tillbook {

class ObjectStore;

// Product pictures in the cloud: shrunk to a small JPEG, stored at
// PROJECTS_PRODUCTS/{projectId}/{productId} with the media type the caller gives, and handed
// back as the download address the product keeps in imageUrl.
class FireBaseManager
{
public:
    using UrlReceiver = std::function<void(QUrl)>;

    FireBaseManager(CloudBackend backend, ObjectStore &objects, Session &session,
                    const Translator &translator, CloudTimeLimits limits = {});

    // Each of the two calls waits at most the write limit; the receiver gets the address only
    // when both succeeded.
    QCoro::Task<Result> uploadTheImage(QString contentType, QByteArray pictureBytes,
                                       QString productId, UrlReceiver receiver);

private:
    CloudServiceCourse m_course;
    ObjectStore &m_objects;
};

} // namespace Tillbook
