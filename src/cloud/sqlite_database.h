#pragma once

#include "records/expected.h"

#include <QString>

#include <initializer_list>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Tillbook {

// One SQLite connection with its statements prepared once: the embedded backend's parts share
// it. WAL, and FULL synchronous so a commit counts only once it is on disk. Used by one thread
// at a time; values reach SQL only through bound parameters.
class SqliteDatabase
{
public:
    using Value = std::variant<QString, qint64>;

    // Opens (creating when needed) the file and prepares `statements` in order, after running
    // `schema` (statements without parameters).
    bool open(const QString &path, std::initializer_list<const char *> schema,
              std::initializer_list<const char *> statements, QString *error);
    ~SqliteDatabase();

    QString lastError() const;

    // Binds the values given, in order, to the reset statement number `id`.
    sqlite3_stmt *bind(int id, std::initializer_list<Value> values);
    // Runs a statement that answers no rows.
    bool run(int id, std::initializer_list<Value> values, QString *error);
    // Steps a bound statement: true with a row, false at its end; a failure sets `error`.
    bool step(sqlite3_stmt *statement, QString *error);
    static QString columnText(sqlite3_stmt *statement, int column);
    static qint64 columnInteger(sqlite3_stmt *statement, int column);
    // Rows changed by the last statement.
    int changes() const;

    // Runs `work` in one write transaction: committed when it succeeds, rolled back otherwise.
    template<typename T, typename Work>
    Expected<T> transaction(Work work)
    {
        QString error;
        if (!begin(&error))
            return Expected<T>::failure(error);
        Expected<T> result = work();
        if (result.ok() && commit(&error))
            return result;
        if (result.ok())
            result = Expected<T>::failure(error);
        rollback();
        return result;
    }

private:
    bool execute(const char *sql, QString *error);
    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();

    sqlite3 *m_connection = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

} // namespace Tillbook
