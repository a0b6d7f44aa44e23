/*
 * Takes and releases an exclusive lock on an already open file. Windows uses LockFileEx on one
 * byte and other systems use flock on the whole file. The lock never waits and fails at once when
 * someone else holds it.
 */
#include "file_lock.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#endif

namespace Tillbook {

bool tryLockFile(QFile &file, QString *error)
{
#ifdef Q_OS_WIN
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    OVERLAPPED overlapped = {};
    // Locks one byte at offset 0, taken from the zeroed OVERLAPPED; UnlockFileEx below must name
    // the same range.
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &overlapped))
        return true;
    if (error)
        *error = QStringLiteral("%1 is locked by another program").arg(file.fileName());
    return false;
#else
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) == 0)
        return true;
    if (error) {
        *error = errno == EWOULDBLOCK
            ? QStringLiteral("%1 is locked by another program").arg(file.fileName())
            : QStringLiteral("Cannot lock %1: %2")
                  .arg(file.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
    }
    return false;
#endif
}

void unlockFile(QFile &file)
{
    if (!file.isOpen())
        return;
#ifdef Q_OS_WIN
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    OVERLAPPED overlapped = {};
    UnlockFileEx(handle, 0, 1, 0, &overlapped);
#else
    ::flock(file.handle(), LOCK_UN);
#endif
}

} // namespace Tillbook
