#pragma once

#include "records/expected.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace Tillbook {

// Where the till keeps what a backup holds. The keyring is not among them: its secrets never
// leave it.
struct BackupSources
{
    QString dataFolder; // the embedded database (cloud.db) and the pictures folder
    QString boxesFolder; // every box of the machine
    QString preferencesFile;
};

// Dated backups of the till: one tar archive holding the embedded database (copied through
// SQLite's online backup), the pictures, the sound prefix of every box, the preferences and a
// manifest (program version, time, size and CRC-32 of every entry), written under a temporary
// name, synced and renamed. Restoring checks all of it before it changes anything.
namespace Backup {

inline const QString manifestName = QStringLiteral("manifest.json");
// In the boxes folder, locked by a till for as long as it runs, even on its login page with no
// box open: a restore must not pull the data from under it.
inline const QString runningLockName = QStringLiteral("till.lock");
// Where backups go unless the preference names another folder (a USB drive...).
inline const QString folderPreference = QStringLiteral("BACKUP_FOLDER");
constexpr int keptDailyBackups = 14;

QString defaultFolder(const BackupSources &sources);
// The folder the preference `folderPreference` holds, or the default one when it is empty.
QString chosenFolder(const BackupSources &sources, const QString &preferred);
// "tillbook-backup-<UTC yyyyMMdd-HHmmss>.tar": names sort by time.
QString archiveName(const QDateTime &time);

struct Entry
{
    QString name;
    qint64 size = 0;
    quint32 crc32 = 0;
};

// Makes one archive at `archivePath`; the entries it wrote, or why it could not.
Expected<QList<Entry>> make(const BackupSources &sources, const QString &archivePath,
                            const QDateTime &time, const QString &programVersion);

struct Listed
{
    QString path;
    QDateTime time; // from the name, UTC
    qint64 size = 0;
};
// The backups of a folder, oldest first.
QList<Listed> list(const QString &folder);

// Makes a backup in `folder` unless one was made there on the same local day, then removes
// all but the newest `keep`. The new archive's path, or an empty text when none was due.
Expected<QString> makeDaily(const BackupSources &sources, const QString &folder,
                            const QDateTime &time, const QString &programVersion,
                            int keep = keptDailyBackups);

struct Restored
{
    enum class Status { Restored, InUse, Refused, Failed };
    Status status = Status::Failed;
    QString message;
    QString asideFolder; // where the data it replaced went
};
// Puts the archive's content in place of the current data, which is moved aside under a
// dated name in the data folder. Refused while a till runs or a box is open (a lock is held)
// and when any entry is damaged, missing or unexpected; then nothing is changed.
Restored restore(const BackupSources &sources, const QString &archivePath, const QDateTime &time);

} // namespace Backup

} // namespace Tillbook
