#pragma once

#include "object_store.h"

#include <functional>

namespace Tillbook {

// Product pictures of a shop without a cloud account: one file per object under a folder of
// the application data, at the object's path (CloudPath segments, so nothing escapes the
// folder), with its media type beside it. The download address is the file's own URL, which
// the picture view opens like any other.
class EmbeddedObjects final : public ObjectStore
{
public:
    // Asks whether the caller may store at a path; without it every store is allowed.
    using Permission = std::function<QCoro::Task<bool>(QString objectPath)>;

    explicit EmbeddedObjects(QString folder, Permission permission = {});

    QCoro::Task<Expected<Done>> putObject(QString objectPath, QByteArray bytes,
                                          QString contentType) override;
    QCoro::Task<Expected<QUrl>> downloadUrl(QString objectPath) override;

    // The media type an object was stored with; empty when there is no such object.
    QString contentType(const QString &objectPath) const;

private:
    Expected<QString> filePath(const QString &objectPath) const;

    QString m_folder;
    Permission m_permission;
};

} // namespace Tillbook
