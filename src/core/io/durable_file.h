#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace Tillbook {

// Flushes a folder's entries to disk, so a rename into it survives a power cut.
// Returns false (with a message) when the folder cannot be opened or synced.
bool syncDirectory(const QString &directoryPath, QString *error = nullptr);

// Flushes an open file's data to disk (fdatasync where the system has it).
bool syncFile(QFileDevice &file, QString *error = nullptr);

// Renames `from` over `to` in one step, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr);

// Replaces a file's content atomically and durably: the bytes go to a temporary file that is
// synced and renamed over the target, then the folder is synced. A crash at any moment leaves
// either the old or the new file, never a mix.
bool writeFileAtomically(const QString &filePath, const QByteArray &content,
                         QString *error = nullptr);

} // namespace Tillbook
