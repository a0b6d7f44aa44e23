#pragma once

#include "object_store.h"

namespace Tillbook {

class EmbeddedBackend;

// Product pictures of a shop without a cloud account: one file per object under a folder of
// the application data, at the object's path (CloudPath segments, so nothing escapes the
// folder), with its media type in the backend's database. The download address is the file's
// own URL, which the picture view opens like any other.
class EmbeddedObjects final : public ObjectStore
{
public:
    // `backend` judges every store by the access rules (once its caller is set) and keeps the
    // media types.
    EmbeddedObjects(QString folder, EmbeddedBackend &backend);

    QCoro::Task<Expected<Done>> putObject(QString objectPath, QByteArray bytes,
                                          QString contentType) override;
    QCoro::Task<Expected<QUrl>> downloadUrl(QString objectPath) override;

    // The media type an object was stored with; empty when there is no such object.
    QCoro::Task<QString> contentType(QString objectPath);

private:
    Expected<QString> filePath(const QString &objectPath) const;

    QString m_folder;
    EmbeddedBackend &m_backend;
};

} // namespace Tillbook
