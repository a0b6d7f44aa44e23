#pragma once

#include "account_service.h"
#include "records/expected.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace Tillbook {

// Where product pictures live. Paths are built by CloudPath ("PROJECTS_PRODUCTS/{project}/
// {product}"); a second put at the same path replaces the object.
class ObjectStore
{
public:
    virtual ~ObjectStore() = default;

    // Stores the bytes under `objectPath` with the given media type (kept as it is given).
    virtual QCoro::Task<Expected<Done>> putObject(QString objectPath, QByteArray bytes,
                                                  QString contentType)
        = 0;
    // The address anyone with it can download the object from, for the picture view.
    virtual QCoro::Task<Expected<QUrl>> downloadUrl(QString objectPath) = 0;
};

} // namespace Tillbook
