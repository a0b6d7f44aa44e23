#pragma once

#include <QFile>
#include <QString>

namespace Tillbook {

// An exclusive lock on an open file, held until unlock() or until the file is closed, so that
// a second process (or a second opening in this one) cannot use the same box.
// Returns false at once when someone else holds it.
bool tryLockFile(QFile &file, QString *error = nullptr);
void unlockFile(QFile &file);

} // namespace Tillbook
