#pragma once

#include "records/expected.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;

namespace Tillbook {

// What a Firebase REST call answered: the HTTP status and the body.
struct RestAnswer
{
    int status = 0;
    QByteArray body;

    bool succeeded() const { return status >= 200 && status < 300; }
    // The body as a JSON object; empty when it is not one.
    QJsonObject object() const;
    // The message of a Google API error body ({"error": {"message": ...}}), or empty.
    QString serverMessage() const;
    // "HTTP 404: <the server's message>" for a failed call.
    QString failure() const;
};

// Sends one request on the UI thread and awaits the answer without blocking. A request that
// got no HTTP answer at all (no route, refused, timed out) is a failure naming the reason; an
// HTTP error status is an answer, for the caller to read.
QCoro::Task<Expected<RestAnswer>> sendRequest(QNetworkAccessManager &network,
                                              QNetworkRequest request, QByteArray verb,
                                              QByteArray body = {});

// A JSON request to `url` with an optional ID token as bearer.
QNetworkRequest jsonRequest(const QUrl &url, const QString &idToken = {});

// One path segment as it goes into an address.
QString encodedSegment(const QString &segment);

} // namespace Tillbook
