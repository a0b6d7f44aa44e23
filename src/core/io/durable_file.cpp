/*
 * Makes file writes survive a crash or power cut. writeFileAtomically writes through QSaveFile and
 * forces the data to disk with syncFile before the commit renames it over the target. It then
 * flushes the folder entry with syncDirectory, so the rename itself is durable. replaceFile is a
 * separate atomic rename for callers that manage their own temporary file. Each function returns
 * false on failure and fills `error` when one is given.
 */
#include "durable_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Tillbook {

bool syncDirectory(const QString &directoryPath, QString *error)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(directoryPath);
    // O_DIRECTORY makes open fail on a path that is not a folder, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        if (error)
            *error = QStringLiteral("Cannot open the folder %1: %2")
                         .arg(directoryPath, QString::fromLocal8Bit(::strerror(errno)));
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    if (!synced && error)
        *error = QStringLiteral("Cannot sync the folder %1: %2")
                     .arg(directoryPath, QString::fromLocal8Bit(::strerror(errno)));
    ::close(descriptor);
    return synced;
#else
    // On Windows the rename itself is made durable by the file system's journal.
    Q_UNUSED(directoryPath);
    Q_UNUSED(error);
    return true;
#endif
}

bool syncFile(QFileDevice &file, QString *error)
{
    // Qt's own buffer must reach the system first, or the sync below would flush a file missing
    // its last bytes.
    if (!file.flush()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
#ifdef Q_OS_UNIX
    // fdatasync flushes the data and only the metadata needed to read it back, not timestamps.
    if (::fdatasync(file.handle()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot sync %1: %2")
                         .arg(file.fileName(), QString::fromLocal8Bit(::strerror(errno)));
        return false;
    }
#elif defined(Q_OS_WIN)
    if (::_commit(file.handle()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot sync %1").arg(file.fileName());
        return false;
    }
#endif
    return true;
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
    const bool moved = MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()),
                                   reinterpret_cast<LPCWSTR>(to.utf16()),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved && error)
        *error = QStringLiteral("Cannot rename %1 to %2").arg(from, to);
    return moved;
#else
    // On POSIX, rename replaces an existing target in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("Cannot rename %1 to %2: %3")
                     .arg(from, to, QString::fromLocal8Bit(::strerror(errno)));
    return false;
#endif
}

bool writeFileAtomically(const QString &filePath, const QByteArray &content, QString *error)
{
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit; the content is synced first so the rename never exposes unwritten blocks.
    QSaveFile file(filePath);
    // A short write counts as failure; an uncommitted QSaveFile discards its temporary file when
    // destroyed, leaving the target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(filePath, file.errorString());
        return false;
    }
    if (!syncFile(file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(filePath, file.errorString());
        return false;
    }
    // The new content is already in place here, so false only means the rename may not yet be
    // durable.
    return syncDirectory(info.absolutePath(), error);
}

} // namespace Tillbook
