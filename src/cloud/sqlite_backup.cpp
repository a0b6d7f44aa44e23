#include "sqlite_backup.h"

#include <sqlite3.h>

#include <QThread>

#include <memory>

namespace Tillbook {

namespace {

struct CloseConnection
{
    void operator()(sqlite3 *connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

Connection openConnection(const QString &path, int flags, QString *error)
{
    sqlite3 *raw = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Connection connection(raw);
    if (code != SQLITE_OK) {
        *error = path + u": " + QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
        return nullptr;
    }
    // The till may hold the write lock for a moment.
    sqlite3_busy_timeout(raw, 5000);
    return connection;
}

// The number a pragma answers, 0 when it answers none.
sqlite3_int64 pragmaNumber(sqlite3 *connection, const char *pragma)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_int64 number = 0;
    if (sqlite3_prepare_v2(connection, pragma, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        number = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return number;
}

} // namespace

bool withDatabaseImage(const QString &fromPath, const std::function<bool(QByteArrayView)> &use,
                       QString *error)
{
    const Connection from = openConnection(fromPath, SQLITE_OPEN_READONLY, error);
    if (!from)
        return false;
    // An in-memory file of one piece, which hands its bytes over without another copy; it
    // needs no journal.
    const Connection to
        = openConnection(QStringLiteral("file:image?vfs=memdb"),
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, error);
    if (!to)
        return false;
    // Room for the whole copy from the start, so the file never moves while it grows (a
    // database that grows meanwhile only costs a move).
    if (const sqlite3_int64 room = pragmaNumber(from.get(), "PRAGMA page_count")
            * pragmaNumber(from.get(), "PRAGMA page_size");
        room > 0) {
        if (void *buffer = sqlite3_malloc64(sqlite3_uint64(room))) {
            sqlite3_deserialize(to.get(), "main", static_cast<unsigned char *>(buffer), 0, room,
                                SQLITE_DESERIALIZE_RESIZEABLE | SQLITE_DESERIALIZE_FREEONCLOSE);
        }
    }
    sqlite3_exec(to.get(), "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(to.get()));
        return false;
    }
    int code = SQLITE_OK;
    // All pages in one step: the source stays read-locked for the copy, so no writer can make
    // it start over. A busy database is retried a little later.
    for (int attempt = 0; attempt < 100; ++attempt) {
        code = sqlite3_backup_step(backup, -1);
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
            break;
        QThread::msleep(50);
    }
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE) {
        *error = fromPath + u": " + QString::fromUtf8(sqlite3_errstr(code));
        return false;
    }
    sqlite3_int64 size = 0;
    const unsigned char *bytes
        = sqlite3_serialize(to.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!bytes) {
        *error = fromPath + u": the copy is not in one piece";
        return false;
    }
    return use(QByteArrayView(bytes, qsizetype(size)));
}

bool databaseIsIntact(const QString &path, QString *error)
{
    const Connection connection = openConnection(path, SQLITE_OPEN_READONLY, error);
    if (!connection)
        return false;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection.get(), "PRAGMA integrity_check", -1, &statement, nullptr)
        != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(connection.get()));
        return false;
    }
    QStringList problems;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        problems.append(QString::fromUtf8(text ? text : ""));
    }
    if (code != SQLITE_DONE)
        problems.append(QString::fromUtf8(sqlite3_errmsg(connection.get())));
    sqlite3_finalize(statement);
    if (problems == QStringList {QStringLiteral("ok")})
        return true;
    *error = problems.join(u"; ");
    return false;
}

} // namespace Tillbook
