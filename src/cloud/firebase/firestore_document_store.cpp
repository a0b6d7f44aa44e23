/*
 * Reads and writes Firestore documents through the REST API v1. Every request goes through send,
 * which awaits an ID token and addresses the project's default database. Paths are checked segment
 * by segment and encoded one segment at a time. Writes, single or batched, become commit requests
 * in which fields holding the server-timestamp marker turn into REQUEST_TIME transforms. The time
 * the server reports for a commit, a query or serverTime also goes through laterOf into
 * m_lastServerTime, which therefore only moves forward.
 */
#include "firestore_document_store.h"

#include "cloud_path.h"
#include "document_json.h"
#include "firebase_auth.h"
#include "firebase_rest.h"
#include "records/iso8601.h"
#include "records/map_values.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUrl>

namespace Tillbook {

namespace {

// Checks every segment and that the path names a document (even count) or a collection.
Expected<QStringList> checkedSegments(const QString &path, bool document)
{
    // "shops/a/items/b" has four segments and names a document; "shops/a/items" has three and
    // names a collection.
    const QStringList segments = path.split(u'/');
    const auto joined = CloudPath::join(segments);
    if (!joined)
        return Expected<QStringList>::failure(joined.error());
    if ((segments.size() % 2 == 0) != document)
        return Expected<QStringList>::failure(
            QStringLiteral("\"%1\" does not name a %2")
                .arg(path, document ? QStringLiteral("document") : QStringLiteral("collection")));
    return segments;
}

// Each segment is percent-encoded on its own and joined with plain slashes, which stay path
// separators.
QString encodedPath(const QStringList &segments)
{
    QStringList encoded;
    for (const QString &segment : segments)
        encoded.append(encodedSegment(segment));
    return encoded.join(u'/');
}

std::optional<QDateTime> timeOf(const QJsonValue &text)
{
    // Reuses the field decoder by wrapping the text as a timestampValue. Text it can't read gives
    // nothing.
    const auto msecs = timestampMSecs(QJsonObject {{u"timestampValue"_qs, text}});
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
}

// True when the value is the marker, or holds it at any depth of nested maps and lists. writeOf
// uses this to refuse markers below the top level.
bool holdsMarker(const QVariant &value)
{
    if (isServerTimestampMarker(value))
        return true;
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        return std::any_of(map.cbegin(), map.cend(), holdsMarker);
    }
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return std::any_of(list.cbegin(), list.cend(), holdsMarker);
    }
    return false;
}

Expected<Document> documentOf(const QJsonObject &json)
{
    const QString name = json.value(u"name").toString();
    auto fields = decodeFields(json.value(u"fields").toObject());
    if (!fields)
        return Expected<Document>::failure(name + u": " + fields.error());
    // Only the last segment of the resource name is kept as the id: ".../documents/shops/a" gives
    // "a".
    return Document {name.section(u'/', -1), std::move(*fields)};
}

} // namespace

FirestoreDocumentStore::FirestoreDocumentStore(QNetworkAccessManager &network,
                                               FirebaseEndpoints endpoints, IdTokenSource &tokens)
    : m_network(network)
    , m_endpoints(std::move(endpoints))
    , m_tokens(tokens)
{ }

QString FirestoreDocumentStore::documentsRoot() const
{
    // The unencoded resource-name prefix used inside request bodies, unlike the encoded address
    // that send builds.
    return u"projects/" + m_endpoints.projectId + u"/databases/(default)/documents";
}

QString FirestoreDocumentStore::quotedFieldPath(const QString &field)
{
    // A name made of letters, digits and underscores, not starting with a digit, stays as it is.
    // Any other name is put in backquotes with its backslashes and backquotes escaped: "unit
    // price" becomes `unit price`.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (plain.match(field).hasMatch())
        return field;
    QString quoted = field;
    quoted.replace(u'\\', u"\\\\"_qs).replace(u'`', u"\\`"_qs);
    return u'`' + quoted + u'`';
}

QDateTime FirestoreDocumentStore::laterOf(const QDateTime &time)
{
    // Keeps the latest server time seen, so an earlier time arriving after a later one does not
    // move it back.
    if (!m_lastServerTime.isValid() || time > m_lastServerTime)
        m_lastServerTime = time;
    return m_lastServerTime;
}

QCoro::Task<Expected<RestAnswer>> FirestoreDocumentStore::send(QByteArray verb, QString encodedPath,
                                                               QJsonObject body)
{
    auto getting = m_tokens.idToken();
    const Expected<QString> token = co_await getting;
    if (!token)
        co_return Expected<RestAnswer>::failure(token.error());
    // encodedPath is already encoded and starts with '/' or ':'. In StrictMode an address holding
    // characters that still need encoding is invalid rather than repaired.
    const QUrl url(m_endpoints.firestore + u"/v1/projects/" + encodedSegment(m_endpoints.projectId)
                       + u"/databases/(default)/documents" + encodedPath,
                   QUrl::StrictMode);
    // A GET carries no body; every other verb sends the JSON object in compact form.
    const QByteArray payload
        = verb == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    auto sending = sendRequest(m_network, jsonRequest(url, *token), verb, payload);
    co_return co_await sending;
}

QCoro::Task<Expected<std::optional<Document>>>
FirestoreDocumentStore::getDocument(QString documentPath)
{
    using Answer = Expected<std::optional<Document>>;
    const auto segments = checkedSegments(documentPath, true);
    if (!segments)
        co_return Answer::failure(segments.error());
    auto sending = send("GET", u'/' + encodedPath(*segments), {});
    const Expected<RestAnswer> sent = co_await sending;
    if (!sent)
        co_return Answer::failure(sent.error());
    // A missing document is not an error: it answers an empty optional.
    if (sent->status == 404)
        co_return std::optional<Document> {};
    if (!sent->succeeded())
        co_return Answer::failure(documentPath + u": " + sent->failure());
    auto document = documentOf(sent->object());
    if (!document)
        co_return Answer::failure(document.error());
    co_return std::optional<Document> {std::move(*document)};
}

QCoro::Task<Expected<QDateTime>> FirestoreDocumentStore::setDocument(QString documentPath,
                                                                     QVariantMap fields)
{
    // set replaces the whole document, with no mask and no precondition. update changes only the
    // given fields of a document that must already exist.
    auto committing = commit(std::move(documentPath), std::move(fields), false);
    co_return co_await committing;
}

QCoro::Task<Expected<QDateTime>> FirestoreDocumentStore::updateDocument(QString documentPath,
                                                                        QVariantMap fields)
{
    auto committing = commit(std::move(documentPath), std::move(fields), true);
    co_return co_await committing;
}

Expected<QJsonObject> FirestoreDocumentStore::writeOf(const QString &documentPath,
                                                      const QVariantMap &fields, bool update) const
{
    using Answer = Expected<QJsonObject>;
    const auto segments = checkedSegments(documentPath, true);
    if (!segments)
        return Answer::failure(segments.error());
    // A field that is the marker becomes a server-time transform, and any other field is encoded
    // as a value. A marker deeper inside a map or list fails the whole write.
    QVariantMap values;
    QJsonArray transforms;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (isServerTimestampMarker(field.value())) {
            transforms.append(QJsonObject {{u"fieldPath"_qs, quotedFieldPath(field.key())},
                                           {u"setToServerValue"_qs, u"REQUEST_TIME"_qs}});
        } else if (holdsMarker(field.value())) {
            return Answer::failure(
                QStringLiteral("the server's time can be written only to a top-level field, "
                               "not inside \"%1\"")
                    .arg(field.key()));
        } else {
            values.insert(field.key(), field.value());
        }
    }
    const auto encoded = encodeFields(values, std::nullopt);
    if (!encoded)
        return Answer::failure(encoded.error());

    // Path "shops/a" gives the name "projects/p/databases/(default)/documents/shops/a".
    QJsonObject write {{u"update"_qs,
                        QJsonObject {{u"name"_qs, QString(documentsRoot() + u'/' + documentPath)},
                                     {u"fields"_qs, *encoded}}}};
    if (!transforms.isEmpty())
        write.insert(u"updateTransforms"_qs, transforms);
    if (update) {
        // Only the fields sent change; the precondition turns a missing document into 404.
        QJsonArray paths;
        // The mask lists only the value fields; the fields set to the server's time are written by
        // the transforms, not through the mask.
        for (auto field = values.cbegin(); field != values.cend(); ++field)
            paths.append(quotedFieldPath(field.key()));
        write.insert(u"updateMask"_qs, QJsonObject {{u"fieldPaths"_qs, paths}});
        write.insert(u"currentDocument"_qs, QJsonObject {{u"exists"_qs, true}});
    }
    return write;
}

QCoro::Task<Expected<QDateTime>> FirestoreDocumentStore::commit(QString documentPath,
                                                                QVariantMap fields, bool update)
{
    using Answer = Expected<QDateTime>;
    const auto write = writeOf(documentPath, fields, update);
    if (!write)
        co_return Answer::failure(write.error());
    auto committing = commitWrites(QJsonArray {*write}, documentPath, update);
    co_return co_await committing;
}

QCoro::Task<Expected<QDateTime>> FirestoreDocumentStore::setDocuments(DocumentWrites documents)
{
    using Answer = Expected<QDateTime>;
    // An empty batch, or one over maxBatchWrites, is refused before any request is sent.
    if (documents.isEmpty() || documents.size() > maxBatchWrites)
        co_return Answer::failure(
            QStringLiteral("a batch holds 1 to %1 writes").arg(maxBatchWrites));
    QJsonArray writes;
    // Every write is built before anything is sent, so one bad path or value fails the batch with
    // no request. Every write in a batch is a full replacement.
    for (const auto &[documentPath, fields] : std::as_const(documents)) {
        const auto write = writeOf(documentPath, fields, false);
        if (!write)
            co_return Answer::failure(write.error());
        writes.append(*write);
    }
    // The first document's path names the whole batch in error messages.
    auto committing = commitWrites(writes, documents.constFirst().first, false);
    co_return co_await committing;
}

QCoro::Task<Expected<QDateTime>>
FirestoreDocumentStore::commitWrites(QJsonArray writes, QString firstPath, bool update)
{
    using Answer = Expected<QDateTime>;
    // The first write alone decides which time is read back: the transform's time when it has
    // transforms, otherwise its update time.
    const bool transformed = writes.first().toObject().contains(u"updateTransforms");
    // One commit is atomic: every write of it is stored, or none.
    auto sending = send("POST", u":commit"_qs, {{u"writes"_qs, writes}});
    const Expected<RestAnswer> sent = co_await sending;
    if (!sent)
        co_return Answer::failure(sent.error());
    // Only for an update does a 404 have its own meaning: the write's exists precondition failed.
    if (update && sent->status == 404)
        co_return Answer::failure(u"no document to update at "_qs + firstPath);
    if (!sent->succeeded())
        co_return Answer::failure(firstPath + u": " + sent->failure());
    // The time comes from the first write result, which in a batch is the first document's.
    const QJsonObject result = sent->object().value(u"writeResults").toArray().first().toObject();
    // The server time written into the fields, or the commit's own time without one.
    const auto time = !transformed ? timeOf(result.value(u"updateTime"))
                                   : timeOf(result.value(u"transformResults")
                                                .toArray()
                                                .first()
                                                .toObject()
                                                .value(u"timestampValue"));
    // An answer with no readable time is reported as a failure, even though the commit succeeded.
    if (!time)
        co_return Answer::failure(firstPath + u": the answer holds no time of the write");
    // The time also becomes the latest server time seen, if it is later.
    laterOf(*time);
    co_return *time;
}

QCoro::Task<Expected<DocumentList>> FirestoreDocumentStore::runQuery(QString collectionPath,
                                                                     QJsonObject structuredQuery)
{
    using Answer = Expected<DocumentList>;
    const auto segments = checkedSegments(collectionPath, false);
    if (!segments)
        co_return Answer::failure(segments.error());
    // The from clause always names the last segment and replaces any from in the query passed in.
    // The parent path goes into the address instead.
    structuredQuery.insert(u"from"_qs,
                           QJsonArray {QJsonObject {{u"collectionId"_qs, segments->last()}}});
    const QStringList parent = segments->mid(0, segments->size() - 1);
    // "shops/a/items" posts to "/shops/a:runQuery" with collection items; a top-level "shops"
    // posts to ":runQuery" at the documents root.
    const QString path = (parent.isEmpty() ? QString() : u'/' + encodedPath(parent)) + u":runQuery";
    auto sending = send("POST", path, {{u"structuredQuery"_qs, structuredQuery}});
    const Expected<RestAnswer> sent = co_await sending;
    if (!sent)
        co_return Answer::failure(sent.error());
    if (!sent->succeeded())
        co_return Answer::failure(collectionPath + u": " + sent->failure());
    // One element per document, each with the snapshot's readTime; an empty answer still has
    // one element carrying it.
    DocumentList list;
    // The answer is a JSON array rather than an object, so it is parsed here and not through
    // object().
    const QJsonArray elements = QJsonDocument::fromJson(sent->body).array();
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        // An error element anywhere fails the whole query and drops the documents already read.
        if (element.contains(u"error"))
            co_return Answer::failure(
                collectionPath + u": "
                + element.value(u"error").toObject().value(u"message").toString());
        if (element.contains(u"document")) {
            auto document = documentOf(element.value(u"document").toObject());
            if (!document)
                co_return Answer::failure(document.error());
            list.documents.append(std::move(*document));
        }
        // The list's read time is the latest of all the elements' read times.
        if (const auto readTime = timeOf(element.value(u"readTime"));
            readTime && (!list.readTime.isValid() || *readTime > list.readTime))
            list.readTime = *readTime;
    }
    // An answer with no read time is refused, even when it holds documents.
    if (!list.readTime.isValid())
        co_return Answer::failure(collectionPath + u": the answer holds no read time");
    laterOf(list.readTime);
    co_return list;
}

QCoro::Task<Expected<DocumentList>> FirestoreDocumentStore::listDocuments(QString collectionPath)
{
    // Ordered by document name, Firestore's default.
    auto querying = runQuery(std::move(collectionPath), {});
    co_return co_await querying;
}

QCoro::Task<Expected<DocumentList>>
FirestoreDocumentStore::queryGreaterThan(QString collectionPath, QString field, QDateTime after)
{
    if (!after.isValid())
        co_return Expected<DocumentList>::failure(u"the query needs a valid date-time"_qs);
    // "2024-05-01T10:00:00.123Z" becomes "...00.123999Z": past every microsecond of .123.
    QString bound = toIso8601(after.toUTC());
    // Comparing against this padded bound skips every stored time within the same millisecond as
    // after. A caller that passes the last time it saw therefore does not get the documents of
    // that millisecond again.
    bound.insert(bound.size() - 1, u"999"_qs);
    const QJsonObject fieldReference {{u"fieldPath"_qs, quotedFieldPath(field)}};
    // Results come ordered by the field, ascending, so the last document holds the latest value.
    const QJsonObject query {
        {u"where"_qs,
         QJsonObject {{u"fieldFilter"_qs,
                       QJsonObject {{u"field"_qs, fieldReference},
                                    {u"op"_qs, u"GREATER_THAN"_qs},
                                    {u"value"_qs, QJsonObject {{u"timestampValue"_qs, bound}}}}}}},
        {u"orderBy"_qs,
         QJsonArray {
             QJsonObject {{u"field"_qs, fieldReference}, {u"direction"_qs, u"ASCENDING"_qs}}}},
    };
    auto querying = runQuery(std::move(collectionPath), query);
    co_return co_await querying;
}

QString FirestoreDocumentStore::newDocumentId()
{
    return randomDocumentId();
}

bool FirestoreDocumentStore::isDenial(const QString &error) const
{
    // A refusal is recognised from the text alone: errors built from failure() contain "<path>:
    // HTTP 403".
    return error.contains(u": HTTP 403");
}

QCoro::Task<Expected<QDateTime>> FirestoreDocumentStore::serverTime()
{
    using Answer = Expected<QDateTime>;
    // Project ids start at 10000000: this settings document never exists, and reading it is
    // allowed to every signed-in account.
    const QString never = *CloudPath::projectSettings(u"00000000"_qs);
    // The read time of the answer's first element is taken as the server's time; that the document
    // is absent does not matter.
    auto sending = send("POST", u":batchGet"_qs,
                        {{u"documents"_qs, QJsonArray {QString(documentsRoot() + u'/' + never)}}});
    const Expected<RestAnswer> sent = co_await sending;
    if (!sent)
        co_return Answer::failure(sent.error());
    if (!sent->succeeded())
        co_return Answer::failure(u"server time: "_qs + sent->failure());
    const auto readTime
        = timeOf(QJsonDocument::fromJson(sent->body).array().first().toObject().value(u"readTime"));
    if (!readTime)
        co_return Answer::failure(u"server time: the answer holds no read time"_qs);
    // Answers the later of this time and the latest time seen, so the reported server time never
    // goes back.
    co_return laterOf(*readTime);
}

} // namespace Tillbook
