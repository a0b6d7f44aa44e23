/*
 * Stores tickets in SQLite and reads them back. Each ticket becomes one `tickets` row whose
 * integer key `number` is assigned on insert, and each of its lines becomes a `lines` row keyed by
 * that number and its position. The two insert statements are prepared on the first insertTicket
 * and kept for later calls until the destructor finalizes them; readAll prepares and finalizes its
 * own statements. Every SQLite result code goes through check, which stops the program on anything
 * but OK, DONE or ROW. On a file without the tables, prepare fails and the program stops, so
 * createSchema comes first.
 */
#include "sqlite_tickets.h"

#include <QByteArray>
#include <QtGlobal>

#include <sqlite3.h>

namespace Tillbook::Bench {

namespace {

// dateTime is kept in local time and updatedAt in UTC, as the ticket records them; the
// columns hold milliseconds since the epoch.
constexpr const char *schema = R"(
CREATE TABLE IF NOT EXISTS tickets(
    number INTEGER PRIMARY KEY,
    id TEXT NOT NULL UNIQUE,
    dateTime INTEGER NOT NULL,
    operationType INTEGER NOT NULL,
    totalPrice REAL NOT NULL,
    userId TEXT,
    notes TEXT,
    paymentMethod TEXT,
    totalProfit REAL NOT NULL,
    updatedAt INTEGER NOT NULL,
    isDeleted INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS lines(
    ticket INTEGER NOT NULL REFERENCES tickets(number),
    position INTEGER NOT NULL,
    productId TEXT NOT NULL,
    unite TEXT NOT NULL,
    title TEXT NOT NULL,
    unitPrice REAL NOT NULL,
    quantity REAL NOT NULL,
    PRIMARY KEY(ticket, position)) WITHOUT ROWID;
)";

// The text is fetched before its byte count so that the count refers to the UTF-8 form just
// produced. The length is passed explicitly, so no terminating zero is relied on.
QString text(sqlite3_stmt *statement, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

std::optional<QString> optionalText(sqlite3_stmt *statement, int column)
{
    // A NULL column becomes nullopt, while an empty string stays an empty QString, so the two
    // remain distinct.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return text(statement, column);
}

void bindText(sqlite3_stmt *statement, int parameter, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time. This is needed because `utf8` is
    // destroyed when this function returns, before the statement is stepped.
    sqlite3_bind_text(statement, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindOptionalText(sqlite3_stmt *statement, int parameter, const std::optional<QString> &value)
{
    if (value)
        bindText(statement, parameter, *value);
    else
        sqlite3_bind_null(statement, parameter);
}

} // namespace

SqliteTickets::SqliteTickets(const QString &path)
    : m_path(path)
{
    check(sqlite3_open_v2(path.toUtf8().constData(), &m_database,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr),
          "open");
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=FULL");
}

SqliteTickets::~SqliteTickets()
{
    // Finalizing a null statement does nothing, so this holds whether or not insertTicket ever
    // ran.
    sqlite3_finalize(m_insertTicket);
    sqlite3_finalize(m_insertLine);
    sqlite3_close(m_database);
}

void SqliteTickets::check(int code, const char *what) const
{
    // DONE and ROW count as success so that step results can share this check. When a handle
    // exists, its own message is reported; otherwise the generic text for the code is used.
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        qFatal("SQLite %s failed on %s: %s", what, qPrintable(m_path),
               m_database ? sqlite3_errmsg(m_database) : sqlite3_errstr(code));
}

void SqliteTickets::execute(const char *sql)
{
    check(sqlite3_exec(m_database, sql, nullptr, nullptr, nullptr), sql);
}

sqlite3_stmt *SqliteTickets::prepare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    // A length of -1 reads up to the terminating zero. PERSISTENT hints that the statement will be
    // stepped many times.
    check(sqlite3_prepare_v3(m_database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr),
          sql);
    return statement;
}

void SqliteTickets::createSchema()
{
    execute(schema);
}

void SqliteTickets::insertTicket(const Ticket &ticket)
{
    // Both statements are prepared together, so testing one pointer is enough.
    if (!m_insertTicket) {
        m_insertTicket = prepare("INSERT INTO tickets(id, dateTime, operationType, totalPrice, "
                                 "userId, notes, paymentMethod, totalProfit, updatedAt, "
                                 "isDeleted) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_insertLine = prepare("INSERT INTO lines(ticket, position, productId, unite, title, "
                               "unitPrice, quantity) VALUES(?, ?, ?, ?, ?, ?, ?)");
    }
    sqlite3_stmt *row = m_insertTicket;
    bindText(row, 1, ticket.id);
    sqlite3_bind_int64(row, 2, ticket.dateTime.toMSecsSinceEpoch());
    sqlite3_bind_int(row, 3, ticket.operationType == OperationType::sell ? 1 : 0);
    sqlite3_bind_double(row, 4, ticket.totalPrice);
    bindOptionalText(row, 5, ticket.userId);
    bindOptionalText(row, 6, ticket.notes);
    bindOptionalText(row, 7, ticket.paymentMethod);
    sqlite3_bind_double(row, 8, ticket.totalProfit);
    sqlite3_bind_int64(row, 9, ticket.updatedAt.toMSecsSinceEpoch());
    sqlite3_bind_int(row, 10, ticket.isDeleted ? 1 : 0);
    check(sqlite3_step(row), "insert ticket");
    // Reset keeps the bindings, but every parameter is bound again on the next call, so no stale
    // value carries over.
    sqlite3_reset(row);
    // `number INTEGER PRIMARY KEY` aliases the rowid, so this is the key just given to the ticket.
    // It is read before any line is inserted.
    const sqlite3_int64 number = sqlite3_last_insert_rowid(m_database);

    sqlite3_stmt *line = m_insertLine;
    for (qsizetype position = 0; position < ticket.items.size(); ++position) {
        const TicketItem &item = ticket.items.at(position);
        sqlite3_bind_int64(line, 1, number);
        // Position is the index in items (0, 1, 2 for a three-line ticket), and readAll orders by
        // it to restore the lines.
        sqlite3_bind_int64(line, 2, position);
        bindText(line, 3, item.productId);
        bindText(line, 4, item.unite);
        bindText(line, 5, item.title);
        sqlite3_bind_double(line, 6, item.unitPrice);
        sqlite3_bind_double(line, 7, item.quantity);
        check(sqlite3_step(line), "insert line");
        sqlite3_reset(line);
    }
}

void SqliteTickets::insertAll(const QList<Ticket> &tickets)
{
    // Without this transaction each insert would commit, and sync, on its own. Here only the
    // COMMIT syncs.
    execute("BEGIN");
    for (const Ticket &ticket : tickets)
        insertTicket(ticket);
    execute("COMMIT");
}

void SqliteTickets::insertOne(const Ticket &ticket)
{
    // IMMEDIATE takes the write lock at once, so the transaction cannot fail later while upgrading
    // from a read lock.
    execute("BEGIN IMMEDIATE");
    insertTicket(ticket);
    execute("COMMIT");
}

QList<Ticket> SqliteTickets::readAll()
{
    // Both scans follow their primary key, so neither needs a sort; the lines are then
    // handed to their tickets in one merge.
    sqlite3_stmt *tickets = prepare(
        "SELECT number, id, dateTime, operationType, totalPrice, userId, notes, paymentMethod, "
        "totalProfit, updatedAt, isDeleted FROM tickets ORDER BY number");
    QList<Ticket> result;
    // numbers[i] is the key of result[i]. Both lists grow together in ascending order, which the
    // merge below relies on.
    QList<sqlite3_int64> numbers;
    int code;
    while ((code = sqlite3_step(tickets)) == SQLITE_ROW) {
        Ticket ticket;
        numbers.append(sqlite3_column_int64(tickets, 0));
        ticket.id = text(tickets, 1);
        ticket.dateTime
            = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(tickets, 2), Qt::LocalTime);
        ticket.operationType
            = sqlite3_column_int(tickets, 3) == 1 ? OperationType::sell : OperationType::buy;
        ticket.totalPrice = sqlite3_column_double(tickets, 4);
        ticket.userId = optionalText(tickets, 5);
        ticket.notes = optionalText(tickets, 6);
        ticket.paymentMethod = optionalText(tickets, 7);
        ticket.totalProfit = sqlite3_column_double(tickets, 8);
        ticket.updatedAt
            = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(tickets, 9), Qt::UTC);
        ticket.isDeleted = sqlite3_column_int(tickets, 10) != 0;
        result.append(std::move(ticket));
    }
    // The step result that ended the loop is checked: DONE passes and an error stops the program.
    check(code, "select tickets");
    sqlite3_finalize(tickets);

    sqlite3_stmt *lines = prepare("SELECT ticket, productId, unite, title, unitPrice, quantity "
                                  "FROM lines ORDER BY ticket, position");
    qsizetype owner = 0;
    while ((code = sqlite3_step(lines)) == SQLITE_ROW) {
        const sqlite3_int64 number = sqlite3_column_int64(lines, 0);
        // Both scans ascend by number, so owner only moves forward. With tickets 1, 2, 5 and lines
        // for 1, 1, 5, owner stays 0 for the first two lines, then steps past 2 to index 2. A
        // ticket without lines is simply passed over.
        while (owner < numbers.size() && numbers.at(owner) < number)
            ++owner;
        // A line beyond the last ticket, or between two ticket numbers, has no owner and stops the
        // program.
        if (owner == numbers.size() || numbers.at(owner) != number)
            qFatal("A ticket line of %s has no ticket", qPrintable(m_path));
        TicketItem item;
        item.productId = text(lines, 1);
        item.unite = text(lines, 2);
        item.title = text(lines, 3);
        item.unitPrice = sqlite3_column_double(lines, 4);
        item.quantity = sqlite3_column_double(lines, 5);
        result[owner].items.append(std::move(item));
    }
    check(code, "select lines");
    sqlite3_finalize(lines);
    return result;
}

} // namespace Tillbook::Bench
