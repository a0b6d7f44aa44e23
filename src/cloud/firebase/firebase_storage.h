#pragma once

#include "firebase_endpoints.h"
#include "object_store.h"

class QNetworkAccessManager;

namespace Tillbook {

class IdTokenSource;

// Product pictures in Cloud Storage for Firebase, through its REST API (v0). An upload is a
// multipart request, the only simple form that keeps the content type; the download address
// is the public one with the object's download token.
class FirebaseStorage final : public ObjectStore
{
public:
    FirebaseStorage(QNetworkAccessManager &network, FirebaseEndpoints endpoints,
                    IdTokenSource &tokens);

    QCoro::Task<Expected<Done>> putObject(QString objectPath, QByteArray bytes,
                                          QString contentType) override;
    QCoro::Task<Expected<QUrl>> downloadUrl(QString objectPath) override;

private:
    // ".../v0/b/{bucket}/o" and, with a path, ".../o/{the whole path as one segment}".
    QString objectsAddress(const QString &objectPath = {}) const;

    QNetworkAccessManager &m_network;
    FirebaseEndpoints m_endpoints;
    IdTokenSource &m_tokens;
};

} // namespace Tillbook
