#pragma once

#include <QByteArray>
#include <QString>

namespace Tillbook {

// Flushes a folder's entries to disk, so a rename into it survives a power cut.
// Returns false (with a message) when the folder cannot be opened or synced.
bool syncDirectory(const QString &directoryPath, QString *error = nullptr);

// Replaces a file's content atomically and durably: the bytes go to a temporary file that is
// synced and renamed over the target, then the folder is synced. A crash at any moment leaves
// either the old or the new file, never a mix.
bool writeFileAtomically(const QString &filePath, const QByteArray &content,
                         QString *error = nullptr);

} // namespace Tillbook
