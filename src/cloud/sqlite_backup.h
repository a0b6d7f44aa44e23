#pragma once

#include <QString>

namespace Tillbook {

// Copies a database that may be in use into a new file through SQLite's online backup, so
// the copy is one consistent state even while the till writes (a plain file copy could catch
// a page half-written or miss what still sits in the write-ahead log).
bool copyDatabaseOnline(const QString &fromPath, const QString &toPath, QString *error);

// Runs `PRAGMA integrity_check` on a database file opened read-only; the problem SQLite
// found goes to `error`.
bool databaseIsIntact(const QString &path, QString *error);

} // namespace Tillbook
