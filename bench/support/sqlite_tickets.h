#pragma once

#include "records/ticket.h"

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace Tillbook::Bench {

// The SQLite peer of the ticket box: the same tickets in a `tickets` table and a `lines`
// table, in WAL mode with synchronous=FULL (every commit is on disk when it returns, as every
// box write is), with prepared statements only. Any SQLite failure stops the program: the
// benchmarks have no use for a half-working peer.
class SqliteTickets
{
public:
    // Opens the database at `path`, creating it when needed.
    explicit SqliteTickets(const QString &path);
    ~SqliteTickets();
    SqliteTickets(const SqliteTickets &) = delete;
    SqliteTickets &operator=(const SqliteTickets &) = delete;

    void createSchema();
    // All in one transaction.
    void insertAll(const QList<Ticket> &tickets);
    // One ticket and its lines in their own transaction.
    void insertOne(const Ticket &ticket);
    // Every ticket with its lines, in the order they were stored, read with two SELECTs.
    QList<Ticket> readAll();

private:
    void execute(const char *sql);
    sqlite3_stmt *prepare(const char *sql);
    void check(int code, const char *what) const;
    void insertTicket(const Ticket &ticket);

    QString m_path;
    sqlite3 *m_database = nullptr;
    sqlite3_stmt *m_insertTicket = nullptr;
    sqlite3_stmt *m_insertLine = nullptr;
};

} // namespace Tillbook::Bench
