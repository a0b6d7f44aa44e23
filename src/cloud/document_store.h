#pragma once

#include "records/expected.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Tillbook {

// One document as read: its id (the last path segment) and its fields in the record map forms.
// A timestamp field reads back as a UTC QDateTime.
struct Document
{
    QString id;
    QVariantMap fields;
};

// The answer of a listing or query, with the backend's own time of the read: every document
// written up to that time is in the answer (when it matches), every later write carries a later
// server time. Synchronisation takes its next cut-off from it, never from the local clock.
struct DocumentList
{
    QList<Document> documents;
    QDateTime readTime;
};

// Documents to write together: each path with its fields.
using DocumentWrites = QList<std::pair<QString, QVariantMap>>;

// The cloud document database, as the services need it. Paths are built by CloudPath. A field
// holding serverTimestampMarker() is written as the server's time of that write. Every
// operation answers the data or the message of the failure; none throws.
class DocumentStore
{
public:
    virtual ~DocumentStore() = default;

    // The document at `documentPath`, or nothing when it does not exist.
    virtual QCoro::Task<Expected<std::optional<Document>>> getDocument(QString documentPath) = 0;
    // Creates or wholly replaces the document; answers the server time of the write.
    virtual QCoro::Task<Expected<QDateTime>> setDocument(QString documentPath, QVariantMap fields)
        = 0;
    // Replaces the fields sent in an existing document; fails when there is no document.
    virtual QCoro::Task<Expected<QDateTime>> updateDocument(QString documentPath,
                                                            QVariantMap fields)
        = 0;
    // Creates or wholly replaces every document in one atomic write: all are stored or none.
    // At most maxBatchWrites documents; answers the server time of the write.
    virtual QCoro::Task<Expected<QDateTime>> setDocuments(DocumentWrites documents) = 0;
    // The most documents one batch may hold (a Firestore commit takes no more).
    static constexpr qsizetype maxBatchWrites = 500;
    // Every document of the collection, by id.
    virtual QCoro::Task<Expected<DocumentList>> listDocuments(QString collectionPath) = 0;
    // The documents of the collection whose timestamp `field` is strictly later than `after`
    // (millisecond precision), ordered by that field ascending. Documents without such a
    // timestamp field are not in the answer.
    virtual QCoro::Task<Expected<DocumentList>> queryGreaterThan(QString collectionPath,
                                                                 QString field, QDateTime after)
        = 0;
    // A new document id made on this side, unique with overwhelming likelihood (20 letters and
    // digits), for documents whose id the database chooses.
    virtual QString newDocumentId() = 0;
    // Whether a failure's message is the access rules' refusal.
    virtual bool isDenial(const QString &error) const = 0;
};

// Whether the cloud can be reached at all. Every service asks it first and makes no call when
// it answers false.
class ConnectionTest
{
public:
    virtual ~ConnectionTest() = default;
    virtual QCoro::Task<bool> hasInternet() = 0;
};

// The cloud's own clock: the time it would write now. It never goes backwards.
class ServerClock
{
public:
    virtual ~ServerClock() = default;
    virtual QCoro::Task<Expected<QDateTime>> serverTime() = 0;
};

// What a service is given: the parts of one backend it talks to.
struct CloudBackend
{
    DocumentStore &documents;
    ConnectionTest &connection;
};

// The random 20-character id both backends use for client-made document ids.
QString randomDocumentId();

} // namespace Tillbook
