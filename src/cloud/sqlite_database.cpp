/*
 * Wraps one SQLite connection whose statements are prepared once, when the database opens, and
 * reused by index. open switches to WAL journaling with full sync, runs the schema, then prepares
 * `statements` in order, so the position of each one is the id that bind and run take. bind resets
 * a statement and rebinds its values. run executes a statement that returns no rows, and step
 * walks the rows of a bound statement. The destructor finalizes every prepared statement before it
 * closes the connection.
 */
#include "sqlite_database.h"

#include <sqlite3.h>

namespace Tillbook {

bool SqliteDatabase::open(const QString &path, std::initializer_list<const char *> schema,
                          std::initializer_list<const char *> statements, QString *error)
{
    // FULLMUTEX serialises calls on this connection across threads.
    const int code = sqlite3_open_v2(
        path.toUtf8().constData(), &m_connection,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually returns a handle even when opening fails, so lastError can report its
    // message; the destructor still closes it.
    if (code != SQLITE_OK) {
        *error = lastError();
        return false;
    }
    // Another connection of the program may hold the write lock for a moment.
    sqlite3_busy_timeout(m_connection, 5000);
    // WAL lets readers continue while one connection writes. FULL sync makes each commit durable
    // before it returns.
    if (!execute("PRAGMA journal_mode=WAL", error) || !execute("PRAGMA synchronous=FULL", error))
        return false;
    for (const char *sql : schema) {
        if (!execute(sql, error))
            return false;
    }
    for (const char *sql : statements) {
        sqlite3_stmt *statement = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(m_connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr)
            != SQLITE_OK) {
            *error = lastError();
            return false;
        }
        m_statements.push_back(statement);
    }
    return true;
}

SqliteDatabase::~SqliteDatabase()
{
    for (sqlite3_stmt *statement : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_connection);
}

QString SqliteDatabase::lastError() const
{
    return m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection))
                        : QStringLiteral("no database");
}

bool SqliteDatabase::execute(const char *sql, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(m_connection, sql, -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        do
            code = sqlite3_step(statement);
        while (code == SQLITE_ROW);
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE && code != SQLITE_OK) {
        *error = lastError();
        return false;
    }
    return true;
}

bool SqliteDatabase::begin(QString *error)
{
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here under the
    // busy timeout, not at the first write inside the transaction.
    return execute("BEGIN IMMEDIATE", error);
}

bool SqliteDatabase::commit(QString *error)
{
    return execute("COMMIT", error);
}

void SqliteDatabase::rollback()
{
    QString ignored;
    // Errors are dropped. Rollback is called on paths that are already failing.
    execute("ROLLBACK", &ignored);
}

sqlite3_stmt *SqliteDatabase::bind(int id, std::initializer_list<Value> values)
{
    // `id` is the statement's position in the list given to open; it is not range-checked.
    sqlite3_stmt *statement = m_statements[size_t(id)];
    // The reset comes first, so a statement left in the middle of its rows can be rebound.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    int position = 1;
    for (const auto &value : values) {
        // A QString is bound as text, any other value as a 64-bit integer. TRANSIENT makes SQLite
        // copy the bytes, because `utf8` dies at the end of this iteration.
        if (const auto *text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, position, std::get<qint64>(value));
        }
        ++position;
    }
    return statement;
}

bool SqliteDatabase::run(int id, std::initializer_list<Value> values, QString *error)
{
    sqlite3_stmt *statement = bind(id, values);
    const int code = sqlite3_step(statement);
    // The reset right after the single step ends the statement's work, so it holds no locks until
    // the next bind.
    sqlite3_reset(statement);
    if (code != SQLITE_DONE) {
        *error = lastError();
        return false;
    }
    return true;
}

// Returns false both at the end of the rows and on error, resetting the statement either way. Only
// an error writes `error`, so callers tell the two apart by it.
bool SqliteDatabase::step(sqlite3_stmt *statement, QString *error)
{
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        return true;
    sqlite3_reset(statement);
    if (code != SQLITE_DONE)
        *error = lastError();
    return false;
}

QString SqliteDatabase::columnText(sqlite3_stmt *statement, int column)
{
    // The explicit byte count is taken after the text is fetched, so the string has exactly the
    // column's length.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

qint64 SqliteDatabase::columnInteger(sqlite3_stmt *statement, int column)
{
    return sqlite3_column_int64(statement, column);
}

int SqliteDatabase::changes() const
{
    // Rows changed by the most recent insert, update or delete on this connection.
    return sqlite3_changes(m_connection);
}

} // namespace Tillbook
