#pragma once

#include "document_store.h"
#include "firebase_endpoints.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class QNetworkAccessManager;

namespace Tillbook {

class IdTokenSource;
struct RestAnswer;

// The document store on Cloud Firestore's REST API (v1), the (default) database of the
// project. Values go over the wire in the typed form of document_json.h, so they read back
// exactly as the embedded backend gives them.
//
// - A write is one `documents:commit`: a field holding serverTimestampMarker() becomes a
//   REQUEST_TIME transform, whose value the write answers; an update adds an update mask of
//   the fields sent and the precondition that the document exists.
// - A listing and a greater-than query are both `runQuery` calls: one consistent snapshot
//   whose answer carries the server's readTime, which the sync cursor needs. The answer is
//   streamed whole, so no page tokens are involved.
// - Firestore keeps microseconds where this store hands out milliseconds: a query for "later
//   than T" asks for later than the last microsecond of T's millisecond, so a document whose
//   time reads back as T is never in the answer.
class FirestoreDocumentStore final : public DocumentStore, public ServerClock
{
public:
    FirestoreDocumentStore(QNetworkAccessManager &network, FirebaseEndpoints endpoints,
                           IdTokenSource &tokens);

    QCoro::Task<Expected<std::optional<Document>>> getDocument(QString documentPath) override;
    QCoro::Task<Expected<QDateTime>> setDocument(QString documentPath, QVariantMap fields) override;
    QCoro::Task<Expected<QDateTime>> updateDocument(QString documentPath,
                                                    QVariantMap fields) override;
    QCoro::Task<Expected<QDateTime>> setDocuments(DocumentWrites documents) override;
    QCoro::Task<Expected<DocumentList>> listDocuments(QString collectionPath) override;
    QCoro::Task<Expected<DocumentList>> queryGreaterThan(QString collectionPath, QString field,
                                                         QDateTime after) override;
    QString newDocumentId() override;
    // A refusal of the security rules answers HTTP 403.
    bool isDenial(const QString &error) const override;

    // The readTime of a read of one document that never exists, never earlier than a time
    // handed out before.
    QCoro::Task<Expected<QDateTime>> serverTime() override;

    // A field path as Firestore reads it: plain names as they are, others in backquotes.
    static QString quotedFieldPath(const QString &field);

private:
    QCoro::Task<Expected<RestAnswer>> send(QByteArray verb, QString encodedPath, QJsonObject body);
    QCoro::Task<Expected<QDateTime>> commit(QString documentPath, QVariantMap fields, bool update);
    Expected<QJsonObject> writeOf(const QString &documentPath, const QVariantMap &fields,
                                  bool update) const;
    QCoro::Task<Expected<QDateTime>> commitWrites(QJsonArray writes, QString firstPath,
                                                  bool update);
    QCoro::Task<Expected<DocumentList>> runQuery(QString collectionPath,
                                                 QJsonObject structuredQuery);
    // "projects/{p}/databases/(default)/documents", the root of every document name.
    QString documentsRoot() const;
    QDateTime laterOf(const QDateTime &time);

    QNetworkAccessManager &m_network;
    FirebaseEndpoints m_endpoints;
    IdTokenSource &m_tokens;
    QDateTime m_lastServerTime;
};

} // namespace Tillbook
