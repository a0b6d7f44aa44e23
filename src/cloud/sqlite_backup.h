#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace Tillbook {

// Hands `use` the bytes of a database file holding what the database at `fromPath` holds, even
// while the till writes to it: copied through SQLite's online backup into memory, so the copy
// is one consistent state (a plain file copy could catch a page half-written or miss what still
// sits in the write-ahead log). The bytes live only during the call; its answer is returned.
bool withDatabaseImage(const QString &fromPath, const std::function<bool(QByteArrayView)> &use,
                       QString *error);

// Runs `PRAGMA integrity_check` on a database file opened read-only; the problem SQLite
// found goes to `error`.
bool databaseIsIntact(const QString &path, QString *error);

} // namespace Tillbook
