/*
 * Wraps Qt networking for the Firebase REST calls. sendRequest sends one request and awaits its
 * reply, and RestAnswer reads the status and body and turns a Google error body into a message.
 * jsonRequest and encodedSegment build the requests and addresses the services use.
 */
#include "firebase_rest.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

namespace Tillbook {

namespace {

// No call may hang for ever; the services put their own, shorter limits on the waiting.
constexpr int transferTimeoutMSecs = 60 * 1000;

} // namespace

QJsonObject RestAnswer::object() const
{
    return QJsonDocument::fromJson(body).object();
}

QString RestAnswer::serverMessage() const
{
    const QJsonValue error = object().value(u"error");
    if (error.isObject())
        return error.toObject().value(u"message").toString().trimmed();
    // Some answers of the emulators are plain text.
    if (!body.trimmed().startsWith('{') && !body.trimmed().startsWith('['))
        return QString::fromUtf8(body.left(300)).trimmed();
    // A JSON body without an error object has no message, so failure() falls back to the bare
    // status.
    return {};
}

QString RestAnswer::failure() const
{
    const QString message = serverMessage();
    // A 404 with the message NOT_FOUND reads "HTTP 404: NOT_FOUND"; without a message it reads
    // just "HTTP 404".
    return message.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                             : QStringLiteral("HTTP %1: %2").arg(status).arg(message);
}

QCoro::Task<Expected<RestAnswer>> sendRequest(QNetworkAccessManager &network,
                                              QNetworkRequest request, QByteArray verb,
                                              QByteArray body)
{
    request.setTransferTimeout(transferTimeoutMSecs);
    // The reply is freed with deleteLater on every way out of this coroutine, not deleted at once,
    // because its own signal handling may still be running when the coroutine resumes.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
        verb == "GET" ? network.get(request) : network.sendCustomRequest(request, verb, body));
    QNetworkReply *pending = reply.get();
    // Awaiting the reply's pointer resumes the coroutine once the reply has finished, whether with
    // success, an error or the timeout.
    co_await pending;
    RestAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Status 0 means no HTTP answer arrived. The query is removed from the address in the message,
    // so nothing in it is written out.
    if (answer.status == 0)
        co_return Expected<RestAnswer>::failure(QStringLiteral("%1 %2 failed: %3")
                                                    .arg(QString::fromLatin1(verb),
                                                         request.url().toString(QUrl::RemoveQuery),
                                                         reply->errorString()));
    co_return answer;
}

QNetworkRequest jsonRequest(const QUrl &url, const QString &idToken)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!idToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + idToken.toUtf8());
    return request;
}

QString encodedSegment(const QString &segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace Tillbook
