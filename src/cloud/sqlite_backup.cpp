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

} // namespace

std::optional<QByteArray> copyDatabaseOnline(const QString &fromPath, QString *error)
{
    const Connection from = openConnection(fromPath, SQLITE_OPEN_READONLY, error);
    if (!from)
        return std::nullopt;
    const Connection to = openConnection(QStringLiteral(":memory:"),
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!to)
        return std::nullopt;
    sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(to.get()));
        return std::nullopt;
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
        return std::nullopt;
    }
    sqlite3_int64 size = 0;
    unsigned char *bytes = sqlite3_serialize(to.get(), "main", &size, 0);
    if (!bytes) {
        *error = fromPath + u": out of memory";
        return std::nullopt;
    }
    QByteArray copy(reinterpret_cast<const char *>(bytes), qsizetype(size));
    sqlite3_free(bytes);
    return copy;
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
