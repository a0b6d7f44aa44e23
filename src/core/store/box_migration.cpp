/*
 * Moves the till's box files from an old folder to a new one. moveBoxes gathers box names from the
 * frame and compaction files it finds, makes the new folder, and hands each name to moveBox.
 * moveBox holds the old box's lock for the whole move, picks and locks a free name at the new
 * place, and moves the one file that opening would read through moveFile. moveFile renames when it
 * can, and otherwise copies durably before it deletes. Every box name found yields one BoxMove,
 * whatever happens to it.
 */
#include "box_migration.h"

#include "box_file.h"
#include "box_store.h"
#include "io/durable_file.h"
#include "io/file_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>
#include <set>

namespace Tillbook {

namespace {

using Outcome = BoxMove::Outcome;

// The lock of box `name` in `folder`, taken, or nothing when another program holds it.
std::unique_ptr<QFile> takeLock(const QString &folder, const QString &name, QString *error)
{
    auto lock = std::make_unique<QFile>(BoxFile(folder, name).lockPath());
    // Opening for writing creates the lock file when it is missing, so a box that no till has
    // opened can still be locked.
    if (!lock->open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("cannot open %1: %2").arg(lock->fileName(), lock->errorString());
        return nullptr;
    }
    // This fails while another program holds the lock; `error` then carries the reason that
    // moveBox puts into its message.
    if (!tryLockFile(*lock, error))
        return nullptr;
    return lock;
}

bool boxExists(const BoxFile &box)
{
    // Either file alone is enough for a name to count as taken, because opening accepts a lone
    // compaction file as the box.
    return QFileInfo::exists(box.framePath()) || QFileInfo::exists(box.compactionPath());
}

// Moves a file to a path where nothing is, durably: a rename within one file system, else a
// synced copy put in place by a rename; the source goes only once the copy is on disk.
bool moveFile(const QString &from, const QString &to, QString *error)
{
    const QString folder = QFileInfo(to).absolutePath();
    // A rename within one file system: both folders are synced so that the new entry and the
    // removal of the old one both reach the disk.
    if (replaceFile(from, to)) {
        syncDirectory(folder);
        return syncDirectory(QFileInfo(from).absolutePath(), error);
    }
    // Otherwise, for example across file systems: read the whole file, write it atomically at
    // `to`, and only then remove `from`.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    source.close();
    if (!writeFileAtomically(to, bytes, error))
        return false;
    if (!QFile::remove(from)) {
        *error = QStringLiteral("%1 was copied to %2 but cannot be removed").arg(from, to);
        return false;
    }
    return true;
}

BoxMove moveBox(const QString &from, const QString &to, const QString &name)
{
    // Failed is the default, so each early return below reports a failure unless it sets another
    // outcome.
    BoxMove move {name, {}, Outcome::Failed, {}};
    const BoxFile old(from, name);
    QString error;
    // The old lock is taken first and kept until the end, so that no till can open the box while
    // its file is in transit.
    std::unique_ptr<QFile> oldLock = takeLock(from, name, &error);
    if (!oldLock) {
        move.outcome = Outcome::LeftInUse;
        move.message = QStringLiteral("Box \"%1\" left in %2: it is in use by a running till (%3)")
                           .arg(name, from, error);
        return move;
    }
    const auto releaseOld = qScopeGuard([&] {
        unlockFile(*oldLock);
        oldLock->close();
    });

    // The first free name at the new place, held by its lock until the box is there.
    std::unique_ptr<QFile> newLock;
    QString newName = name;
    // Attempt 1 tries `name`, attempt 2 `name.from-documents`, attempt 3 `name.from-documents-2`,
    // and so on; after attempt 101 the box stays where it is.
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1) {
            newName = name + QStringLiteral(".from-documents");
            if (attempt > 2)
                newName += u'-' + QString::number(attempt - 1);
        }
        QString lockError;
        newLock = takeLock(to, newName, &lockError);
        // A name is free only when its lock could be taken and neither of its files exists; a name
        // held by a running till is skipped like a taken one.
        if (newLock && !boxExists(BoxFile(to, newName)))
            break;
        // The lock of a name that will not be used is let go at once.
        if (newLock) {
            unlockFile(*newLock);
            newLock->close();
        }
        if (attempt > 100) {
            move.message = QStringLiteral("Box \"%1\" left in %2: no free name in %3 (%4)")
                               .arg(name, from, to, lockError);
            return move;
        }
    }
    const auto releaseNew = qScopeGuard([&] {
        unlockFile(*newLock);
        newLock->close();
    });

    // As opening takes them: a frame file makes a compaction file beside it a leftover.
    QString source = old.framePath();
    if (QFileInfo::exists(source))
        QFile::remove(old.compactionPath());
    else
        source = old.compactionPath();
    // The box always arrives as a frame file, even when its source was a lone compaction file.
    const QString target = BoxFile(to, newName).framePath();
    if (!moveFile(source, target, &error)) {
        move.message = QStringLiteral("Box \"%1\" could not be moved from %2 to %3: %4")
                           .arg(name, from, to, error);
        return move;
    }
    move.newName = newName;
    if (newName == name) {
        move.outcome = Outcome::Moved;
        move.message = QStringLiteral("Box \"%1\" moved from %2 to %3").arg(name, from, to);
    } else {
        move.outcome = Outcome::MovedUnderOtherName;
        move.message = QStringLiteral("Box \"%1\" moved from %2 to %3 as \"%4\": a box of that "
                                      "name was there already; both are kept")
                           .arg(name, from, to, newName);
    }
    // The old lock file is of no more use.
    unlockFile(*oldLock);
    oldLock->close();
    // Unlocked and closed first, so that the file can be removed.
    QFile::remove(oldLock->fileName());
    return move;
}

} // namespace

QList<BoxMove> moveBoxes(const QString &from, const QString &to)
{
    QList<BoxMove> moves;
    const QFileInfo oldFolder(from);
    // Nothing moves when no old folder is given, when it is missing, or when it is the same folder
    // as `to`, which would otherwise have every box collide with itself.
    if (from.isEmpty() || !oldFolder.isDir()
        || oldFolder.canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return moves;
    std::set<QString> names;
    const QStringList files
        = QDir(from).entryList({QStringLiteral("*_tickets") + BoxFile::frameExtension,
                                QStringLiteral("*_products") + BoxFile::frameExtension,
                                QStringLiteral("*_tickets") + BoxFile::compactionExtension,
                                QStringLiteral("*_products") + BoxFile::compactionExtension},
                               QDir::Files);
    for (const QString &file : files) {
        // Cuts the name at the last dot, so a frame file and a compaction file of one box give the
        // same name, and the set keeps it once.
        const QString name = file.left(file.lastIndexOf(u'.'));
        // Only names the store would open as they stand (valid and already in lower case) are
        // moved; the other files stay.
        if (BoxStore::isValidName(name) && BoxStore::normalizedName(name) == name)
            names.insert(name);
    }
    // The new folder is made only when there is something to move.
    const bool folderMade = names.empty() || QDir().mkpath(to);
    for (const QString &name : names) {
        if (folderMade)
            moves.append(moveBox(from, to, name));
        else
            moves.append({name,
                          {},
                          Outcome::Failed,
                          QStringLiteral("Box \"%1\" left in %2: cannot make the folder %3")
                              .arg(name, from, to)});
    }
    return moves;
}

} // namespace Tillbook
