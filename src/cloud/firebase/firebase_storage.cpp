/*
 * Stores and locates objects in a Firebase Storage bucket over its REST API. Each call first
 * checks the object path with CloudPath::join, then awaits an ID token from the token source. It
 * sends that token in a Firebase authorization header, or sends no header when the token is empty.
 * putObject uploads in one multipart POST; downloadUrl reads the object's metadata and builds an
 * address that carries the object's download token.
 */
#include "firebase_storage.h"

#include "cloud_path.h"
#include "document_store.h"
#include "firebase_auth.h"
#include "firebase_rest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace Tillbook {

namespace {

// Splits on slashes and lets CloudPath::join check each segment; only a failure matters here, not
// the joined text.
Expected<Done> checkedObjectPath(const QString &objectPath)
{
    const auto joined = CloudPath::join(objectPath.split(u'/'));
    if (!joined)
        return Expected<Done>::failure(joined.error());
    return Done {};
}

} // namespace

FirebaseStorage::FirebaseStorage(QNetworkAccessManager &network, FirebaseEndpoints endpoints,
                                 IdTokenSource &tokens)
    : m_network(network)
    , m_endpoints(std::move(endpoints))
    , m_tokens(tokens)
{ }

QString FirebaseStorage::objectsAddress(const QString &objectPath) const
{
    QString address
        = m_endpoints.storage + u"/v0/b/" + encodedSegment(m_endpoints.storageBucket) + u"/o";
    // Bucket b and path products/1.png give ".../v0/b/b/o/products%2F1.png".
    if (!objectPath.isEmpty())
        address += u'/' + encodedSegment(objectPath); // its slashes too: one name
    return address;
}

QCoro::Task<Expected<Done>> FirebaseStorage::putObject(QString objectPath, QByteArray bytes,
                                                       QString contentType)
{
    const auto checked = checkedObjectPath(objectPath);
    if (!checked)
        co_return checked;
    // A carriage return or line feed in the type would end its header line early inside the
    // multipart body.
    if (contentType.isEmpty() || contentType.contains(u'\r') || contentType.contains(u'\n'))
        co_return Expected<Done>::failure(u"an object needs a one-line content type"_qs);
    auto getting = m_tokens.idToken();
    const Expected<QString> token = co_await getting;
    if (!token)
        co_return Expected<Done>::failure(token.error());

    // The metadata part names the object and its type; the second part is the bytes. A random
    // boundary of 20 letters and digits does not occur in them by chance.
    const QByteArray boundary = "tillbook-" + randomDocumentId().toLatin1();
    const QJsonObject metadata {{u"name"_qs, objectPath}, {u"contentType"_qs, contentType}};
    QByteArray body;
    body += "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n";
    body += QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    body += "\r\n--" + boundary + "\r\nContent-Type: " + contentType.toUtf8() + "\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";

    // The upload goes to the bucket's objects address with no path. The object's name travels in
    // the query as well as in the metadata part.
    QNetworkRequest request(
        QUrl(objectsAddress() + u"?name=" + encodedSegment(objectPath), QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("multipart/related; boundary=" + boundary));
    request.setRawHeader("X-Goog-Upload-Protocol", "multipart");
    // With nobody signed in the token is empty, so the upload goes without authorization and the
    // server decides.
    if (!token->isEmpty())
        request.setRawHeader("Authorization", "Firebase " + token->toUtf8());
    auto sending = sendRequest(m_network, request, "POST", body);
    const Expected<RestAnswer> sent = co_await sending;
    if (!sent)
        co_return Expected<Done>::failure(sent.error());
    if (!sent->succeeded())
        co_return Expected<Done>::failure(objectPath + u": " + sent->failure());
    co_return Done {};
}

QCoro::Task<Expected<QUrl>> FirebaseStorage::downloadUrl(QString objectPath)
{
    const auto checked = checkedObjectPath(objectPath);
    if (!checked)
        co_return Expected<QUrl>::failure(checked.error());
    auto getting = m_tokens.idToken();
    const Expected<QString> token = co_await getting;
    if (!token)
        co_return Expected<QUrl>::failure(token.error());
    QNetworkRequest request(QUrl(objectsAddress(objectPath), QUrl::StrictMode));
    if (!token->isEmpty())
        request.setRawHeader("Authorization", "Firebase " + token->toUtf8());
    auto sending = sendRequest(m_network, request, "GET");
    const Expected<RestAnswer> sent = co_await sending;
    if (!sent)
        co_return Expected<QUrl>::failure(sent.error());
    // A missing object gets its own message instead of the HTTP text.
    if (sent->status == 404)
        co_return Expected<QUrl>::failure(u"no stored object at "_qs + objectPath);
    if (!sent->succeeded())
        co_return Expected<QUrl>::failure(objectPath + u": " + sent->failure());
    // Several tokens are separated by commas; any of them opens the object.
    const QString downloadToken
        = sent->object().value(u"downloadTokens").toString().section(u',', 0, 0);
    // Only the first token is kept, so "a,b" gives "a". An object with no token can't be given an
    // address here.
    if (downloadToken.isEmpty())
        co_return Expected<QUrl>::failure(objectPath + u": the object has no download token");
    // The address is the object's own address with alt=media and the token in the query, so
    // opening it needs no ID token.
    co_return QUrl(objectsAddress(objectPath) + u"?alt=media&token="
                       + encodedSegment(downloadToken),
                   QUrl::StrictMode);
}

} // namespace Tillbook
