#pragma once

#include "access_policy.h"
#include "account_service.h"
#include "document_store.h"

#include <QThreadPool>

#include <memory>

struct sqlite3;

namespace Tillbook {

class Clock;

// The backend of a shop without a cloud account: one SQLite database file (WAL, every commit
// synced) holding the documents by full path as typed JSON. Its server clock is the machine
// clock made monotonic: every write takes a time strictly later than any time handed out before
// (reads included), kept in the database, so neither a clock set back nor a restart makes it
// go backwards. Within a burst of writes it runs ahead by one millisecond per write and falls
// back in step when the burst ends.
//
// Timestamp fields at the top level of a document are also kept in an indexed table, so a
// greater-than query is an index range scan, not a pass over the collection.
//
// The work runs on one background thread in call order; the UI thread only awaits it. The
// backend must outlive the calls made to it (its destructor waits for the running ones).
class EmbeddedBackend final : public DocumentStore, public ConnectionTest, public ServerClock
{
public:
    // Opens (creating when needed) the database at `databasePath`; `clock` is the machine
    // clock the server times follow.
    static Expected<std::unique_ptr<EmbeddedBackend>> open(const QString &databasePath,
                                                           const Clock &clock);
    ~EmbeddedBackend() override;

    QCoro::Task<Expected<std::optional<Document>>> getDocument(QString documentPath) override;
    QCoro::Task<Expected<QDateTime>> setDocument(QString documentPath, QVariantMap fields) override;
    QCoro::Task<Expected<QDateTime>> updateDocument(QString documentPath,
                                                    QVariantMap fields) override;
    QCoro::Task<Expected<QDateTime>> setDocuments(DocumentWrites documents) override;
    QCoro::Task<Expected<DocumentList>> listDocuments(QString collectionPath) override;
    QCoro::Task<Expected<DocumentList>> queryGreaterThan(QString collectionPath, QString field,
                                                         QDateTime after) override;
    QString newDocumentId() override;
    bool isDenial(const QString &error) const override;

    // From now on every call is checked against the access rules, for the account `caller`
    // answers at the time of the call. Without it (tests of the store itself) every call is
    // allowed, as a server's own administrative access is.
    void setCaller(std::function<std::optional<Account>()> caller) { m_caller = std::move(caller); }
    // A product picture about to be stored: whether the caller may store `size` bytes of
    // `contentType` at `objectPath`, as storage.rules judge it, and if so its media type,
    // recorded here, where no object name reaches it (a file beside the picture could be
    // overwritten by an object named after it).
    QCoro::Task<Expected<Done>> admitObject(QString objectPath, qint64 size, QString contentType);
    // The media type a picture was stored with; empty when there is none.
    QCoro::Task<QString> objectContentType(QString objectPath);

    // Always reachable on this computer; tests switch it off to play a missing connection.
    QCoro::Task<bool> hasInternet() override;
    void setReachable(bool reachable) { m_reachable = reachable; }

    QCoro::Task<Expected<QDateTime>> serverTime() override;

    class Database;

private:
    QCoro::Task<Expected<QDateTime>> writeDocuments(DocumentWrites documents, bool update);
    EmbeddedBackend(std::unique_ptr<Database> database);

    // The caller's account now, or nothing when calls are not checked; the outer optional tells
    // them apart.
    std::optional<std::optional<Account>> caller() const;

    std::unique_ptr<Database> m_database;
    QThreadPool m_pool;
    std::function<std::optional<Account>()> m_caller;
    bool m_reachable = true;
};

} // namespace Tillbook
