#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tillbook {

// The bytes of a database file holding what the database at `fromPath` holds, even while the
// till writes to it: copied through SQLite's online backup into memory, so the copy is one
// consistent state (a plain file copy could catch a page half-written or miss what still sits
// in the write-ahead log).
std::optional<QByteArray> copyDatabaseOnline(const QString &fromPath, QString *error);

// Runs `PRAGMA integrity_check` on a database file opened read-only; the problem SQLite
// found goes to `error`.
bool databaseIsIntact(const QString &path, QString *error);

} // namespace Tillbook
