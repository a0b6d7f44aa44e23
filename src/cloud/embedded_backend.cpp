/*
 * Serves DocumentStore, ConnectionTest and ServerClock from a local SQLite file, storing each
 * document's fields as the typed JSON of encodeFields. Each call checks its paths on the calling
 * side, then runs its database work on a one-thread pool and awaits it. A stored server clock,
 * read and advanced inside the same transaction as the work, gives every write and read its time.
 * A side table indexes each document's timestamp fields by milliseconds for queryGreaterThan. When
 * a caller source is set, AccessPolicy judges each access before it is made.
 */
#include "embedded_backend.h"

#include "cloud_path.h"
#include "document_json.h"
#include "io/background.h"
#include "session/clock.h"
#include "sqlite_database.h"

#include <QCoroFuture>
#include <QJsonDocument>

#include <sqlite3.h>

#include <algorithm>
#include <variant>

namespace Tillbook {

namespace {

// Splits a path into its parent collection and the last segment, checking every segment and
// that the path names a document (even count) or a collection (odd count).
struct SplitPath
{
    // For a document, the path without its last segment; for a collection, the whole path.
    QString collection;
    // The last segment of a document path; empty for a collection.
    QString id;
};

Expected<SplitPath> splitPath(const QString &path, bool document)
{
    // CloudPath::join checks every segment; only its failure is used here.
    const QStringList segments = path.split(u'/');
    const auto joined = CloudPath::join(segments);
    if (!joined)
        return Expected<SplitPath>::failure(joined.error());
    // An even count names a document. For example, "shops/s1/sales/x9" has 4 segments, giving
    // collection "shops/s1/sales" and id "x9", while "shops/s1/sales" has 3 and names a
    // collection.
    if ((segments.size() % 2 == 0) != document)
        return Expected<SplitPath>::failure(
            QStringLiteral("\"%1\" does not name a %2")
                .arg(path, document ? QStringLiteral("document") : QStringLiteral("collection")));
    if (!document)
        return SplitPath {path, {}};
    return SplitPath {segments.mid(0, segments.size() - 1).join(u'/'), segments.last()};
}

QString idOf(const QString &documentPath)
{
    // With no slash, lastIndexOf gives -1 and mid(0) answers the whole path.
    return documentPath.mid(documentPath.lastIndexOf(u'/') + 1);
}

} // namespace

// The connection and its prepared statements; used by the backend's one worker thread only.
class EmbeddedBackend::Database : public SqliteDatabase
{
public:
    explicit Database(const Clock &clock)
        : m_clock(clock)
    { }

    // Fixed statements, prepared once and reused, in the order of `statementTexts`.
    enum StatementId {
        SelectDocument,
        UpsertDocument,
        DeleteTimestamps,
        InsertTimestamp,
        ListCollection,
        QueryAfter,
        ReadClock,
        WriteClock,
        UpsertObjectType,
        SelectObjectType,
    };

    bool open(const QString &path, QString *error)
    {
        // Each document's compact JSON is keyed by full path, with its collection beside it.
        // timestamp_fields has one row per timestamp field, indexed for queryGreaterThan.
        // server_clock holds at most one row, forced by CHECK (id = 1). UpsertDocument keeps an
        // existing row's collection and replaces only fields.
        return SqliteDatabase::open(
            path,
            {"CREATE TABLE IF NOT EXISTS documents("
             "path TEXT PRIMARY KEY, collection TEXT NOT NULL, fields TEXT NOT NULL) WITHOUT ROWID",
             "CREATE INDEX IF NOT EXISTS documents_by_collection ON documents(collection, path)",
             "CREATE TABLE IF NOT EXISTS timestamp_fields("
             "path TEXT NOT NULL, collection TEXT NOT NULL, field TEXT NOT NULL, "
             "msecs INTEGER NOT NULL, PRIMARY KEY(path, field)) WITHOUT ROWID",
             "CREATE INDEX IF NOT EXISTS timestamp_fields_by_value "
             "ON timestamp_fields(collection, field, msecs)",
             "CREATE TABLE IF NOT EXISTS server_clock("
             "id INTEGER PRIMARY KEY CHECK (id = 1), last_msecs INTEGER NOT NULL)",
             "CREATE TABLE IF NOT EXISTS object_types("
             "path TEXT PRIMARY KEY, content_type TEXT NOT NULL) WITHOUT ROWID"},
            {
                "SELECT fields FROM documents WHERE path = ?1",
                "INSERT INTO documents(path, collection, fields) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(path) DO UPDATE SET fields = excluded.fields",
                "DELETE FROM timestamp_fields WHERE path = ?1",
                "INSERT INTO timestamp_fields(path, collection, field, msecs) "
                "VALUES(?1, ?2, ?3, ?4)",
                "SELECT path, fields FROM documents WHERE collection = ?1 ORDER BY path",
                "SELECT d.path, d.fields FROM timestamp_fields t JOIN documents d "
                "ON d.path = t.path WHERE t.collection = ?1 AND t.field = ?2 AND t.msecs > ?3 "
                "ORDER BY t.msecs, t.path",
                "SELECT last_msecs FROM server_clock WHERE id = 1",
                "INSERT INTO server_clock(id, last_msecs) VALUES(1, ?1) "
                "ON CONFLICT(id) DO UPDATE SET last_msecs = excluded.last_msecs",
                "INSERT INTO object_types(path, content_type) VALUES(?1, ?2) "
                "ON CONFLICT(path) DO UPDATE SET content_type = excluded.content_type",
                "SELECT content_type FROM object_types WHERE path = ?1",
            },
            error);
    }

    // The next server time: strictly later than every time handed out before for a write,
    // no earlier than any for a read. Stored in the same transaction as the work.
    Expected<qint64> takeServerTime(bool forWrite)
    {
        sqlite3_stmt *reading = bind(ReadClock, {});
        QString error;
        qint64 last = 0;
        // With no clock row yet, last stays 0, so the first time handed out is the wall clock.
        if (step(reading, &error)) {
            last = columnInteger(reading, 0);
            sqlite3_reset(reading);
        } else if (!error.isEmpty()) {
            return Expected<qint64>::failure(error);
        }
        // For example, with last 1000 and the clock at 990, a write gets 1001 and a read 1000.
        // With the clock at 1500, both get 1500. Times never go backwards, and two writes never
        // share one.
        const qint64 next = std::max(m_clock.currentMSecsSinceEpoch(), forWrite ? last + 1 : last);
        // The row is written only when the time moved, so a read answering last unchanged writes
        // nothing.
        if (next != last && !run(WriteClock, {next}, &error))
            return Expected<qint64>::failure(error);
        return next;
    }

    Expected<std::optional<QJsonObject>> readFields(const QString &path)
    {
        sqlite3_stmt *statement = bind(SelectDocument, {path});
        QString error;
        std::optional<QJsonObject> fields;
        if (step(statement, &error)) {
            // Stored text that does not parse gives an empty object here, not an error.
            fields = parseFields(columnText(statement, 0));
            sqlite3_reset(statement);
        } else if (!error.isEmpty()) {
            return Expected<std::optional<QJsonObject>>::failure(error);
        }
        return fields;
    }

    static QJsonObject parseFields(const QString &text)
    {
        // Invalid JSON, or JSON that is not an object, yields an empty QJsonObject.
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    // Stores the encoded fields and refreshes the timestamp index of the document.
    bool store(const QString &path, const QString &collection, const QJsonObject &fields,
               QString *error)
    {
        const QString text
            = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
        // The path's old index rows are deleted before new ones go in, so a field that was dropped
        // or stopped being a timestamp no longer matches a query.
        if (!run(UpsertDocument, {path, collection, text}, error)
            || !run(DeleteTimestamps, {path}, error))
            return false;
        for (auto field = fields.constBegin(); field != fields.constEnd(); ++field) {
            // Only fields whose typed value is a timestamp get an index row, and its milliseconds
            // are what QueryAfter compares.
            const auto msecs = timestampMSecs(field.value().toObject());
            if (msecs && !run(InsertTimestamp, {path, collection, field.key(), *msecs}, error))
                return false;
        }
        return true;
    }

    Expected<DocumentList> collect(sqlite3_stmt *statement)
    {
        DocumentList list;
        QString error;
        while (step(statement, &error)) {
            const QString path = columnText(statement, 0);
            // The first row that does not decode fails the whole list, with its path named.
            auto fields = decodeFields(parseFields(columnText(statement, 1)));
            if (!fields) {
                // Reset because the loop leaves the statement before it has run to its end.
                sqlite3_reset(statement);
                return Expected<DocumentList>::failure(path + u": " + fields.error());
            }
            list.documents.append(Document {idOf(path), std::move(*fields)});
        }
        // A step error ends the loop just as the last row does; the error text tells the two
        // apart.
        if (!error.isEmpty())
            return Expected<DocumentList>::failure(error);
        return list;
    }

    // The stored fields of a document, decoded; nothing when absent or unreadable.
    std::optional<QVariantMap> readDecoded(const QString &path)
    {
        const auto stored = readFields(path);
        if (!stored || !*stored)
            return std::nullopt;
        auto fields = decodeFields(**stored);
        return fields ? std::optional<QVariantMap>(std::move(*fields)) : std::nullopt;
    }

    // Nothing to check (`caller` unset), or whether the rules allow the access.
    bool permitted(const std::optional<std::optional<Account>> &caller, AccessPolicy::Access access,
                   const QString &path, const QVariantMap &stored, const QVariantMap &incoming)
    {
        if (!caller)
            return true;
        // The rules may read other documents through readDecoded on this same connection. Inside a
        // write's transaction, they see the documents as that transaction has left them so far.
        return AccessPolicy::allows(
            *caller, access, path, stored, incoming,
            [this](const QString &documentPath) { return readDecoded(documentPath); });
    }

    bool permittedObject(const std::optional<std::optional<Account>> &caller,
                         const QString &objectPath, qint64 size, const QString &contentType)
    {
        if (!caller)
            return true;
        // Like permitted, but for an object upload: its size and content type are judged.
        return AccessPolicy::allowsObjectWrite(
            *caller, objectPath, size, contentType,
            [this](const QString &documentPath) { return readDecoded(documentPath); });
    }

    QString objectType(const QString &objectPath)
    {
        sqlite3_stmt *statement = bind(SelectObjectType, {objectPath});
        QString error;
        QString type;
        // Empty when no type is recorded for the path or the read fails.
        if (step(statement, &error)) {
            type = columnText(statement, 0);
            sqlite3_reset(statement);
        }
        return type;
    }

private:
    // Held by reference, so the Clock given to open must outlive the backend.
    const Clock &m_clock;
};

// Every refusal starts with this text, which is how isDenial recognises one.
static const QString deniedPrefix = QStringLiteral("permission denied: ");

static QString permissionDenied(const QString &path)
{
    return deniedPrefix + path;
}

Expected<std::unique_ptr<EmbeddedBackend>> EmbeddedBackend::open(const QString &databasePath,
                                                                 const Clock &clock)
{
    auto database = std::make_unique<Database>(clock);
    QString error;
    // The schema is made before the backend exists, so no backend is returned without an opened
    // database.
    if (!database->open(databasePath, &error))
        return Expected<std::unique_ptr<EmbeddedBackend>>::failure(databasePath + u": " + error);
    return std::unique_ptr<EmbeddedBackend>(new EmbeddedBackend(std::move(database)));
}

EmbeddedBackend::EmbeddedBackend(std::unique_ptr<Database> database)
    : m_database(std::move(database))
{
    // One thread: the connection is used by one thread at a time, and calls run in order.
    m_pool.setMaxThreadCount(1);
    // -1 keeps the idle thread alive instead of letting it expire.
    m_pool.setExpiryTimeout(-1);
}

EmbeddedBackend::~EmbeddedBackend()
{
    // Queued lambdas hold a raw pointer to the database, so they must finish before m_database is
    // destroyed.
    m_pool.waitForDone();
}

QCoro::Task<Expected<std::optional<Document>>> EmbeddedBackend::getDocument(QString documentPath)
{
    using Answer = Expected<std::optional<Document>>;
    // The path is checked on the calling side, before any work is queued.
    const auto split = splitPath(documentPath, true);
    if (!split)
        co_return Answer::failure(split.error());
    Database *database = m_database.get();
    // Read here and copied into the work, so the check uses the account current when the call was
    // made.
    const auto caller = this->caller();
    auto reading = runInBackground(m_pool, [database, documentPath, caller]() -> Answer {
        auto stored = database->readFields(documentPath);
        if (!stored)
            return Answer::failure(stored.error());
        // A missing document decodes as an empty map, so the rules still judge a read of a path
        // with no document.
        Expected<QVariantMap> fields = QVariantMap();
        if (*stored)
            fields = decodeFields(**stored);
        if (!fields)
            return Answer::failure(documentPath + u": " + fields.error());
        // A refusal comes before the empty answer for a missing document.
        if (!database->permitted(caller, AccessPolicy::Access::Read, documentPath, *fields, {}))
            return Answer::failure(permissionDenied(documentPath));
        if (!*stored)
            return std::optional<Document> {};
        return std::optional<Document> {Document {idOf(documentPath), std::move(*fields)}};
    });
    co_return co_await reading;
}

QCoro::Task<Expected<QDateTime>> EmbeddedBackend::setDocument(QString documentPath,
                                                              QVariantMap fields)
{
    // Set and update share writeDocuments; the flag decides whether the document must exist and
    // whether unsent fields are kept.
    auto writing = writeDocuments({{std::move(documentPath), std::move(fields)}}, false);
    co_return co_await writing;
}

QCoro::Task<Expected<QDateTime>> EmbeddedBackend::updateDocument(QString documentPath,
                                                                 QVariantMap fields)
{
    auto writing = writeDocuments({{std::move(documentPath), std::move(fields)}}, true);
    co_return co_await writing;
}

QCoro::Task<Expected<QDateTime>> EmbeddedBackend::setDocuments(DocumentWrites documents)
{
    // Checked before any work is queued: 501 writes are refused, and 500 go through as one.
    if (documents.size() > maxBatchWrites)
        co_return Expected<QDateTime>::failure(
            QStringLiteral("more than %1 writes in one batch").arg(maxBatchWrites));
    auto writing = writeDocuments(std::move(documents), false);
    co_return co_await writing;
}

QCoro::Task<Expected<QDateTime>> EmbeddedBackend::writeDocuments(DocumentWrites documents,
                                                                 bool update)
{
    using Answer = Expected<QDateTime>;
    QStringList collections;
    // Every path is checked before anything is written, so one bad path in a batch writes nothing.
    for (const auto &[documentPath, fields] : std::as_const(documents)) {
        const auto split = splitPath(documentPath, true);
        if (!split)
            co_return Answer::failure(split.error());
        // collections[index] lines up with documents[index] for the store below.
        collections.append(split->collection);
    }
    Database *database = m_database.get();
    const auto caller = this->caller();
    auto writing = runInBackground(m_pool, [database, documents, collections, update, caller] {
        // One transaction: every document is written, or none.
        return database->transaction<QDateTime>([&]() -> Answer {
            // One time for the whole batch: every document and every server-timestamp marker in it
            // get this value, and it is also the answer.
            const auto time = database->takeServerTime(true);
            if (!time)
                return Answer::failure(time.error());
            const QDateTime serverTime = QDateTime::fromMSecsSinceEpoch(*time, Qt::UTC);
            for (qsizetype index = 0; index < documents.size(); ++index) {
                const auto &[documentPath, fields] = documents[index];
                // An update changes the fields it is sent of a document that must exist; a set
                // creates or wholly replaces it.
                const auto stored = database->readFields(documentPath);
                if (!stored)
                    return Answer::failure(stored.error());
                if (update && !*stored)
                    return Answer::failure(QStringLiteral("no document to update at ")
                                           + documentPath);
                if (caller) {
                    // A stored document that does not decode cannot be judged, so its write is
                    // refused as a denial.
                    const auto before = *stored ? decodeFields(**stored) : QVariantMap();
                    // An existing path is judged as Update even under setDocument; a new path is
                    // judged as Create.
                    const auto access
                        = *stored ? AccessPolicy::Access::Update : AccessPolicy::Access::Create;
                    if (!before)
                        return Answer::failure(permissionDenied(documentPath));
                    // Judged as the document will be stored: an update keeps what it does not
                    // send.
                    QVariantMap after = update ? *before : QVariantMap();
                    // Sent keys overwrite stored ones. For example, stored {a:1, b:2} with an
                    // update of {b:3} is judged as {a:1, b:3}, and a set of {b:3} as {b:3}.
                    after.insert(fields);
                    if (!database->permitted(caller, access, documentPath, *before, after))
                        return Answer::failure(permissionDenied(documentPath));
                }
                QJsonObject document;
                // An update starts from the stored typed JSON, so unsent fields keep their exact
                // stored form; a set starts empty.
                if (update)
                    document = **stored;
                // Encoded after the check, with the batch's time filling any marker.
                const auto encoded = encodeFields(fields, serverTime);
                if (!encoded)
                    return Answer::failure(encoded.error());
                for (auto field = encoded->constBegin(); field != encoded->constEnd(); ++field)
                    document.insert(field.key(), field.value());
                QString error;
                // The index is rebuilt from the merged document, so timestamp fields an update
                // keeps stay queryable.
                if (!database->store(documentPath, collections[index], document, &error))
                    return Answer::failure(error);
            }
            // Any earlier failure returns before this point, and the transaction then keeps none
            // of the batch.
            return serverTime;
        });
    });
    co_return co_await writing;
}

QCoro::Task<Expected<DocumentList>> EmbeddedBackend::listDocuments(QString collectionPath)
{
    using Answer = Expected<DocumentList>;
    // false: the path must name a collection, which has an odd count of segments.
    const auto split = splitPath(collectionPath, false);
    if (!split)
        co_return Answer::failure(split.error());
    Database *database = m_database.get();
    const auto caller = this->caller();
    auto reading = runInBackground(m_pool, [database, collectionPath, caller] {
        return database->transaction<DocumentList>([&]() -> Answer {
            // A listing is judged with empty stored and incoming maps, before the clock is read.
            if (!database->permitted(caller, AccessPolicy::Access::List, collectionPath, {}, {}))
                return Answer::failure(permissionDenied(collectionPath));
            // A read does not advance the clock, so every listed document was written at or before
            // readTime, and any later write gets a strictly later time.
            const auto time = database->takeServerTime(false);
            if (!time)
                return Answer::failure(time.error());
            auto list
                = database->collect(database->bind(Database::ListCollection, {collectionPath}));
            if (list)
                list->readTime = QDateTime::fromMSecsSinceEpoch(*time, Qt::UTC);
            return list;
        });
    });
    co_return co_await reading;
}

QCoro::Task<Expected<DocumentList>>
EmbeddedBackend::queryGreaterThan(QString collectionPath, QString field, QDateTime after)
{
    using Answer = Expected<DocumentList>;
    const auto split = splitPath(collectionPath, false);
    if (!split)
        co_return Answer::failure(split.error());
    // An invalid QDateTime has no milliseconds to compare, so it is refused before any work is
    // queued.
    if (!after.isValid())
        co_return Answer::failure(QStringLiteral("the query needs a valid date-time"));
    Database *database = m_database.get();
    // The comparison is strict: with after at 1000 ms, a document stamped 1001 is answered and one
    // stamped 1000 is not.
    const qint64 afterMSecs = after.toMSecsSinceEpoch();
    const auto caller = this->caller();
    auto reading = runInBackground(m_pool, [database, collectionPath, field, afterMSecs, caller] {
        return database->transaction<DocumentList>([&]() -> Answer {
            if (!database->permitted(caller, AccessPolicy::Access::List, collectionPath, {}, {}))
                return Answer::failure(permissionDenied(collectionPath));
            const auto time = database->takeServerTime(false);
            if (!time)
                return Answer::failure(time.error());
            // The join on timestamp_fields leaves out documents without that field; equal times
            // are ordered by path.
            auto list = database->collect(
                database->bind(Database::QueryAfter, {collectionPath, field, afterMSecs}));
            if (list)
                list->readTime = QDateTime::fromMSecsSinceEpoch(*time, Qt::UTC);
            return list;
        });
    });
    co_return co_await reading;
}

// There are three states: no caller source means no checks, an empty account means checks as
// signed out, and otherwise checks as that account.
std::optional<std::optional<Account>> EmbeddedBackend::caller() const
{
    if (!m_caller)
        return std::nullopt;
    // Called only on the calling side, before work is queued, and never from the worker.
    return m_caller();
}

QCoro::Task<Expected<Done>> EmbeddedBackend::admitObject(QString objectPath, qint64 size,
                                                         QString contentType)
{
    Database *database = m_database.get();
    const auto caller = this->caller();
    // The content type is recorded only after the rules allow it; admitting the same path again
    // replaces it.
    auto admitting = runInBackground(m_pool, [database, objectPath, size, contentType, caller] {
        if (!database->permittedObject(caller, objectPath, size, contentType))
            return Expected<Done>::failure(permissionDenied(objectPath));
        QString error;
        if (!database->run(Database::UpsertObjectType, {objectPath, contentType}, &error))
            return Expected<Done>::failure(error);
        return Expected<Done>(Done {});
    });
    co_return co_await admitting;
}

QCoro::Task<QString> EmbeddedBackend::objectContentType(QString objectPath)
{
    Database *database = m_database.get();
    // Runs on the same worker, so it sees every admit queued before it.
    auto reading = runInBackground(
        m_pool, [database, objectPath] { return database->objectType(objectPath); });
    co_return co_await reading;
}

QString EmbeddedBackend::newDocumentId()
{
    return randomDocumentId();
}

bool EmbeddedBackend::isDenial(const QString &error) const
{
    // Only messages built by permissionDenied match; database and path errors are not denials.
    return error.startsWith(deniedPrefix);
}

QCoro::Task<bool> EmbeddedBackend::hasInternet()
{
    co_return m_reachable;
}

QCoro::Task<Expected<QDateTime>> EmbeddedBackend::serverTime()
{
    using Answer = Expected<QDateTime>;
    Database *database = m_database.get();
    auto reading = runInBackground(m_pool, [database] {
        return database->transaction<QDateTime>([&]() -> Answer {
            // Like a read, this does not advance the clock, so the next write still gets a
            // strictly later time than this answer.
            const auto time = database->takeServerTime(false);
            if (!time)
                return Answer::failure(time.error());
            return QDateTime::fromMSecsSinceEpoch(*time, Qt::UTC);
        });
    });
    co_return co_await reading;
}

} // namespace Tillbook
