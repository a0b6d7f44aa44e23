/*
 * Makes and restores the till's backup archives. `make` writes the database image, the sorted
 * pictures, each box cut to its last whole frame and the preferences through `ArchiveWriter` under
 * a ".part" name. It then adds a manifest built from the entries the writer recorded, syncs the
 * file, renames it and syncs the folder. `makeDaily` adds at most one archive per local day and
 * prunes the oldest. `restore` takes every box lock first and unpacks into a staging folder beside
 * the data. It checks the result against the manifest and the content, and only then moves the
 * current data aside and the staged data in.
 */
#include "backup_archive.h"

#include "sqlite_backup.h"

#include "io/durable_file.h"
#include "io/file_lock.h"
#include "store/box_file.h"
#include "store/box_frames.h"
#include "store/crc32.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace Tillbook::Backup {

namespace {

// Entry names inside the archive: the database and pictures sit under "data/", the boxes under
// "boxes/" and the preferences at the top; `isExpectedName` accepts these shapes when restoring.
const QString databaseName = QStringLiteral("cloud.db");
const QString picturesName = QStringLiteral("pictures");
const QString dataPrefix = QStringLiteral("data/");
const QString boxesPrefix = QStringLiteral("boxes/");
const QString preferencesName = QStringLiteral("preferences.json");
// `archiveName` and `list` share these three: a name is 16 characters of prefix, a 15-character
// stamp and a 4-character suffix, and `list` cuts the first and last off to parse the stamp back.
const QString namePrefix = QStringLiteral("tillbook-backup-");
const QString nameSuffix = QStringLiteral(".tar");
const QString stampFormat = QStringLiteral("yyyyMMdd-HHmmss");

// libarchive's last error text for the handle, or a generic text when it has none.
QString archiveError(archive *handle)
{
    const char *text = archive_error_string(handle);
    return text ? QString::fromUtf8(text) : QStringLiteral("archive error");
}

// Writes the archive itself: libarchive hands its blocks straight to the file, each entry's
// CRC-32 is taken while its bytes go out, and the disk starts writing early, so the final sync
// waits for little more than the last few megabytes.
class ArchiveWriter
{
public:
    ~ArchiveWriter() { archive_write_free(m_archive); }

    // The file is unbuffered, so each block libarchive passes to `written` goes to the file
    // without a second copy in QFile.
    bool open(const QString &path, QString *error)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            *error = path + u": " + m_file.errorString();
            return false;
        }
        // `this` is the client data handed back to `written`; there are no open or close
        // callbacks, since `close` closes and syncs the file itself.
        m_archive = archive_write_new();
        // No blocking: entries and headers go to the file as they come, without a copy.
        if (archive_write_set_format_pax_restricted(m_archive) != ARCHIVE_OK
            || archive_write_set_bytes_per_block(m_archive, 0) != ARCHIVE_OK
            || archive_write_open2(m_archive, this, nullptr, &ArchiveWriter::written, nullptr,
                                   nullptr)
                != ARCHIVE_OK) {
            *error = path + u": " + archiveError(m_archive);
            return false;
        }
        return true;
    }

    // Writes a header, then the bytes in pieces of 1 MiB with the CRC chained through them. For
    // example, a 2.5 MiB picture goes out as pieces of 1, 1 and 0.5 MiB.
    bool add(const QString &name, QByteArrayView bytes, qint64 time, QString *error)
    {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0600);
        archive_entry_set_size(entry.get(), bytes.size());
        archive_entry_set_mtime(entry.get(), time, 0);
        if (archive_write_header(m_archive, entry.get()) != ARCHIVE_OK) {
            *error = name + u": " + archiveError(m_archive);
            return false;
        }
        // Checksummed a piece at a time, just before it is written: the bytes are read from
        // memory once for both.
        constexpr qsizetype piece = 1 << 20;
        // Zero is the CRC start value; each piece's CRC continues from the previous one.
        quint32 crc = 0;
        for (qsizetype offset = 0; offset < bytes.size(); offset += piece) {
            const QByteArrayView part
                = bytes.sliced(offset, std::min(piece, bytes.size() - offset));
            crc = crc32(part.data(), part.size(), crc);
            // A shorter count than the piece is treated like an error, with libarchive's message.
            if (archive_write_data(m_archive, part.data(), size_t(part.size())) != part.size()) {
                *error = name + u": " + archiveError(m_archive);
                return false;
            }
        }
        // Recorded only once all its bytes went out, so `entries()` lists exactly what the archive
        // holds, in the order written.
        m_entries.append({name, bytes.size(), crc});
        return true;
    }

    // Ends the archive and syncs it: its bytes are on the disk when this answers true.
    bool close(QString *error)
    {
        // Closing writes the tar trailer through `written`, so it is in the file before the sync
        // below.
        if (archive_write_close(m_archive) != ARCHIVE_OK) {
            *error = archiveError(m_archive);
            return false;
        }
        // The file is closed whether or not the sync succeeded; the answer is the sync's.
        const bool synced = syncFile(m_file, error);
        m_file.close();
        return synced;
    }

    // `make` reads these before it adds the manifest, so the manifest lists every entry but
    // itself.
    const QList<Entry> &entries() const { return m_entries; }

private:
    // libarchive's write callback.
    static la_ssize_t written(archive *handle, void *self, const void *buffer, size_t length)
    {
        // A short write sets EIO with QFile's message and returns -1, which makes libarchive fail
        // the call that was writing.
        auto *writer = static_cast<ArchiveWriter *>(self);
        if (writer->m_file.write(static_cast<const char *>(buffer), qint64(length))
            != qint64(length)) {
            archive_set_error(handle, EIO, "%s", qPrintable(writer->m_file.errorString()));
            return -1;
        }
        // The running file position, since every block is appended.
        writer->m_offset += qint64(length);
        writer->startWriteBack();
        return la_ssize_t(length);
    }

    // Asks the disk to start writing what has piled up, without waiting for it.
    void startWriteBack()
    {
#ifdef Q_OS_LINUX
        // Once 8 MiB or more has been written since the last request, writeback of that whole
        // range is started without waiting. For example, at an offset of 9 MiB with nothing
        // requested, bytes 0 to 9 MiB are queued and the next range starts at 9 MiB. Elsewhere
        // nothing happens and the sync in `close` does all the work.
        constexpr qint64 stretch = 8 << 20;
        if (m_offset - m_writeBackFrom >= stretch) {
            ::sync_file_range(m_file.handle(), m_writeBackFrom, m_offset - m_writeBackFrom,
                              SYNC_FILE_RANGE_WRITE);
            m_writeBackFrom = m_offset;
        }
#endif
    }

    archive *m_archive = nullptr;
    QFile m_file;
    // Bytes written to the file so far.
    qint64 m_offset = 0;
    // Start of the range whose writeback has not been asked for yet.
    qint64 m_writeBackFrom = 0;
    QList<Entry> m_entries;
};

// Reads a whole file into a fresh array; an open or read failure gives nothing, with the path and
// QFile's reason in `error`.
std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + u": " + file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = path + u": " + file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// The end of a box's last whole frame. A box the till is appending to may end in a frame
// still being written; the frames before it are what had been stored.
qint64 soundPrefixLength(QByteArrayView box)
{
    // Used both when writing, to cut a box, and when restoring, where a prefix shorter than the
    // file means damage.
    return BoxFrames::scanRaw(box, [](const BoxFrames::RawFrame &) { return true; }).validEnd;
}

// Eight lowercase hex digits, zero-padded: a CRC of 255 gives "000000ff". The restore check
// compares these texts, so both sides must format alike.
QString hexCrc(quint32 crc)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

// The entries appear in the order they were written; `createdAt` is UTC with milliseconds.
QByteArray manifest(const QList<Entry> &entries, const QDateTime &time, const QString &version)
{
    QJsonArray list;
    for (const Entry &entry : entries) {
        list.append(QJsonObject {{QStringLiteral("name"), entry.name},
                                 {QStringLiteral("size"), entry.size},
                                 {QStringLiteral("crc32"), hexCrc(entry.crc32)}});
    }
    const QJsonObject object {
        {QStringLiteral("program"), QStringLiteral("tillbook")},
        {QStringLiteral("version"), version},
        {QStringLiteral("createdAt"), time.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("entries"), list}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Reads whole files into one buffer that each file reuses: no fresh memory to fault in per file.
class FileReader
{
public:
    // The file's bytes, valid until the next read; nothing when it cannot be read.
    std::optional<QByteArrayView> read(const QString &path, QString *error)
    {
        // Unbuffered because the whole file goes into this reader's own buffer.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            *error = path + u": " + file.errorString();
            return std::nullopt;
        }
        // What the file holds now: a box written meanwhile grows past it, and its sound
        // prefix is taken from what was there.
        const qint64 size = file.size();
        // The buffer only grows: reading a 3 MB file and then a 1 MB file reuses the 3 MB buffer,
        // and the view covers its first 1 MB.
        if (m_buffer.size() < size)
            m_buffer = QByteArray(size, Qt::Uninitialized);
        qint64 done = 0;
        while (done < size) {
            const qint64 count = file.read(m_buffer.data() + done, size - done);
            if (count < 0) {
                *error = path + u": " + file.errorString();
                return std::nullopt;
            }
            // A zero read before `size` means the file shrank; the view then holds what was read.
            if (count == 0)
                break; // cut meanwhile
            done += count;
        }
        // A view into `m_buffer`, so each caller passes it to `add` before the next `read`
        // overwrites it.
        return QByteArrayView(m_buffer).first(done);
    }

private:
    QByteArray m_buffer;
};

// Adds the entries in a fixed order: database, pictures, boxes, preferences. A missing database or
// preferences file is skipped, and a missing pictures or boxes folder adds nothing. The first
// failure stops the backup with its message in `error`.
bool writeEntries(ArchiveWriter &writer, const BackupSources &sources, qint64 time, QString *error)
{
    const QDir data(sources.dataFolder);
    if (QFileInfo::exists(data.filePath(databaseName))) {
        // The database entry is whatever image `withDatabaseImage` hands this callback; its
        // failure or the writer's ends the backup.
        const auto addImage = [&writer, time, error](QByteArrayView image) {
            return writer.add(dataPrefix + databaseName, image, time, error);
        };
        if (!withDatabaseImage(data.filePath(databaseName), addImage, error))
            return false;
    }
    FileReader reader;
    const QDir pictures(data.filePath(picturesName));
    QStringList pictureFiles;
    for (QDirIterator it(pictures.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        pictureFiles.append(pictures.relativeFilePath(it.next()));
    // Sorted relative paths give the same archive order for the same pictures, whatever order the
    // directory listing had.
    pictureFiles.sort();
    for (const QString &picture : pictureFiles) {
        const auto bytes = reader.read(pictures.filePath(picture), error);
        // The entry keeps the picture's subfolders: "data/pictures/<relative path>".
        if (!bytes || !writer.add(dataPrefix + picturesName + u'/' + picture, *bytes, time, error))
            return false;
    }
    const QDir boxes(sources.boxesFolder);
    // Only files with the box extension directly in the boxes folder, in name order.
    for (const QString &box :
         boxes.entryList({u'*' + BoxFile::frameExtension}, QDir::Files, QDir::Name)) {
        const auto bytes = reader.read(boxes.filePath(box), error);
        if (!bytes
            || !writer.add(boxesPrefix + box, bytes->first(soundPrefixLength(*bytes)), time, error))
            return false;
    }
    if (QFileInfo::exists(sources.preferencesFile)) {
        // Stored at the top of the archive as "preferences.json", whatever the file's own name.
        const auto bytes = reader.read(sources.preferencesFile, error);
        if (!bytes || !writer.add(preferencesName, *bytes, time, error))
            return false;
    }
    return true;
}

} // namespace

QString defaultFolder(const BackupSources &sources)
{
    // A "backups" folder inside the data folder.
    return QDir(sources.dataFolder).filePath(QStringLiteral("backups"));
}

QString chosenFolder(const BackupSources &sources, const QString &preferred)
{
    return preferred.isEmpty() ? defaultFolder(sources) : preferred;
}

QString archiveName(const QDateTime &time)
{
    // UTC, so the names sort by time even when the local zone changes.
    return namePrefix + time.toUTC().toString(stampFormat) + nameSuffix;
}

Expected<QList<Entry>> make(const BackupSources &sources, const QString &archivePath,
                            const QDateTime &time, const QString &programVersion)
{
    using Made = Expected<QList<Entry>>;
    // Refused before anything is created when there is no data folder.
    if (!QFileInfo(sources.dataFolder).isDir())
        return Made::failure(u"no till data in " + sources.dataFolder);
    const QString folder = QFileInfo(archivePath).absolutePath();
    if (!QDir().mkpath(folder))
        return Made::failure(u"cannot make the folder " + folder);
    // Written under ".part" so a half-written archive never carries the final name; `list` matches
    // only names ending in ".tar", so it never lists one.
    const QString partial = archivePath + QStringLiteral(".part");
    QString error;
    QList<Entry> entries;
    {
        ArchiveWriter writer;
        const qint64 seconds = time.toSecsSinceEpoch();
        // The chain stops at the first failure, leaving that step's message in `error`.
        bool written
            = writer.open(partial, &error) && writeEntries(writer, sources, seconds, &error);
        // Taken before the manifest is added, which is why `matchesManifest` counts the manifest
        // as seen from the start.
        entries = writer.entries();
        written = written
            && writer.add(manifestName, manifest(entries, time, programVersion), seconds, &error)
            && writer.close(&error);
        if (!written) {
            // Any failure removes the partial file; the writer is freed when this block ends.
            QFile::remove(partial);
            return Made::failure(error);
        }
    }
    // The writer synced the archive when it closed it; the rename is made durable here.
    if (!replaceFile(partial, archivePath, &error) || !syncDirectory(folder, &error)) {
        QFile::remove(partial);
        return Made::failure(error);
    }
    // The entries returned exclude the manifest.
    return entries;
}

QList<Listed> list(const QString &folder)
{
    QList<Listed> found;
    const QDir directory(folder);
    for (const QFileInfo &info :
         directory.entryInfoList({namePrefix + u'*' + nameSuffix}, QDir::Files, QDir::Name)) {
        // The middle of the name: prefix and suffix cut off, leaving the stamp.
        const QString stamp = info.fileName().mid(namePrefix.size()).chopped(nameSuffix.size());
        QDateTime time = QDateTime::fromString(stamp, stampFormat);
        // Names that match the pattern but carry no valid stamp are not backups and are skipped.
        if (!time.isValid())
            continue;
        // The stamp is parsed as local time; setting UTC keeps the same fields as UTC, matching
        // `archiveName`.
        time.setTimeZone(QTimeZone::utc());
        // Name order gives oldest first, since the stamp has a fixed width and starts with the
        // year.
        found.append({info.filePath(), time, info.size()});
    }
    return found;
}

Expected<QString> makeDaily(const BackupSources &sources, const QString &folder,
                            const QDateTime &time, const QString &programVersion, int keep)
{
    // The day is compared in local time, while the names hold UTC.
    const QDate today = time.toLocalTime().date();
    for (const Listed &backup : list(folder)) {
        // A backup already made on this local day means no new archive and no pruning.
        if (backup.time.toLocalTime().date() == today)
            return QString();
    }
    const QString path = QDir(folder).filePath(archiveName(time));
    const auto made = make(sources, path, time, programVersion);
    if (!made)
        return Expected<QString>::failure(made.error());
    const QList<Listed> kept = list(folder);
    // Removes the oldest until `keep` remain: with 16 archives and a keep of 14, indices 0 and 1
    // go (0+14 and 1+14 are below 16; 2+14 is not).
    for (qsizetype index = 0; index + keep < kept.size(); ++index)
        QFile::remove(kept.at(index).path);
    return path;
}

namespace {

using Status = Restored::Status;

// No aside folder, since nothing was moved.
Restored refusal(Status status, const QString &message)
{
    return {status, message, {}};
}

// Names this program writes, and nothing that could climb out of the folder it unpacks in.
bool isExpectedName(const QString &name)
{
    // The three fixed names are accepted as they are.
    if (name == manifestName || name == preferencesName || name == dataPrefix + databaseName)
        return true;
    const QStringList parts = name.split(u'/');
    // An empty part (a leading, trailing or doubled "/"), "." or ".." refuses the name, so
    // "boxes/../x" is refused.
    if (parts.contains(QString()) || parts.contains(u".") || parts.contains(u".."))
        return false;
    if (name.startsWith(boxesPrefix))
        return parts.size() == 2 && parts.last().endsWith(BoxFile::frameExtension);
    // At least one part after "data/pictures/", so "data/pictures/a/b.jpg" (four parts) is
    // accepted.
    return name.startsWith(dataPrefix + picturesName + u'/') && parts.size() > 2;
}

class ArchiveReader
{
public:
    ~ArchiveReader() { archive_read_free(m_archive); }

    // Unpacks every entry into `folder`, with its size and checksum; the first problem names
    // the entry it was found in.
    bool unpack(const QString &path, const QString &folder, QHash<QString, Entry> *entries,
                QString *error)
    {
        m_archive = archive_read_new();
        // Tar only, chosen outright: a damaged first header is then reported as that entry's
        // damage rather than as an unknown format.
        archive_read_set_format(m_archive, ARCHIVE_FORMAT_TAR);
        // Reads the archive in blocks of 64 KiB.
        if (archive_read_open_filename(m_archive, QFile::encodeName(path).constData(), 1 << 16)
            != ARCHIVE_OK) {
            *error = path + u": " + archiveError(m_archive);
            return false;
        }
        QString previous;
        archive_entry *header = nullptr;
        int code = ARCHIVE_OK;
        // Any answer other than OK ends the loop, including a warning, which is then reported as a
        // failure below.
        while ((code = archive_read_next_header(m_archive, &header)) == ARCHIVE_OK) {
            const char *utf8 = archive_entry_pathname_utf8(header);
            // Falls back to the raw path name when the header has no UTF-8 form.
            const QString name = QString::fromUtf8(utf8 ? utf8 : archive_entry_pathname(header));
            // Anything not a regular file, not a name this program writes, or a repeated name
            // refuses the whole archive.
            if (archive_entry_filetype(header) != AE_IFREG || !isExpectedName(name)
                || entries->contains(name)) {
                *error = name + u": not an entry of a backup";
                return false;
            }
            Entry entry {name, 0, 0};
            if (!unpackEntry(QDir(folder).filePath(name), &entry, error))
                return false;
            // Fewer bytes than the header declares means the archive was cut inside this entry.
            if (entry.size != archive_entry_size(header)) {
                *error = name + u": cut short";
                return false;
            }
            entries->insert(name, entry);
            // Kept so that a broken header can be named by the entry before it.
            previous = name;
        }
        if (code != ARCHIVE_EOF) {
            *error = (previous.isEmpty() ? QStringLiteral("the first entry")
                                         : u"the entry after " + previous)
                + u": " + archiveError(m_archive);
            return false;
        }
        return true;
    }

private:
    bool unpackEntry(const QString &path, Entry *entry, QString *error)
    {
        // Creates the entry's folders under the staging folder first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = path + u": " + file.errorString();
            return false;
        }
        char buffer[1 << 16];
        la_ssize_t read = 0;
        // Size and CRC are taken from the bytes as they are written, for `matchesManifest` to
        // compare; zero ends the entry.
        while ((read = archive_read_data(m_archive, buffer, sizeof buffer)) > 0) {
            entry->crc32 = crc32(buffer, read, entry->crc32);
            entry->size += read;
            if (file.write(buffer, read) != read) {
                *error = path + u": " + file.errorString();
                return false;
            }
        }
        // A negative count is libarchive's error, reported under the entry's name.
        if (read < 0) {
            *error = entry->name + u": " + archiveError(m_archive);
            return false;
        }
        return true;
    }

    archive *m_archive = nullptr;
};

// Every entry the manifest lists is there with its size and checksum, and nothing else is.
bool matchesManifest(const QString &folder, const QHash<QString, Entry> &entries, QString *error)
{
    // The manifest is written last, so its absence means the archive ended early.
    if (!entries.contains(manifestName)) {
        *error = manifestName + u": missing (the archive ends early)";
        return false;
    }
    const auto bytes = readFile(QDir(folder).filePath(manifestName), error);
    if (!bytes)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    const QJsonValue listedValue = document.object().value(u"entries");
    const QJsonArray listed = listedValue.toArray();
    // Rejects a document that is not an object or whose "entries" is missing or not an array.
    if (!document.isObject() || !listedValue.isArray()) {
        *error = manifestName + u": unreadable";
        return false;
    }
    // The manifest does not list itself, so it starts out seen.
    QSet<QString> seen {manifestName};
    for (const QJsonValue &value : listed) {
        const QJsonObject object = value.toObject();
        const QString name = object.value(u"name").toString();
        const auto found = entries.constFind(name);
        if (found == entries.cend()) {
            *error = name + u": missing from the archive";
            return false;
        }
        // A missing size reads as -1, which no real entry has; the CRC is compared as text.
        if (found->size != object.value(u"size").toInteger(-1)
            || hexCrc(found->crc32) != object.value(u"crc32").toString()) {
            *error = name + u": checksum does not match";
            return false;
        }
        seen.insert(name);
    }
    // Every unpacked entry must be listed; an extra one refuses the archive.
    for (const QString &name : entries.keys()) {
        if (!seen.contains(name)) {
            *error = name + u": not in the manifest";
            return false;
        }
    }
    return true;
}

// Pictures and preferences are checked only by checksum; boxes and the database are also checked
// for content.
bool contentIsSound(const QString &folder, const QHash<QString, Entry> &entries, QString *error)
{
    const QDir root(folder);
    for (const QString &name : entries.keys()) {
        if (name.startsWith(boxesPrefix)) {
            const auto bytes = readFile(root.filePath(name), error);
            if (!bytes)
                return false;
            const qint64 sound = soundPrefixLength(*bytes);
            // `make` stored only whole frames, so anything after the last whole frame is damage.
            // For example, a 1000-byte box that scans whole to 960 is reported damaged at offset
            // 960.
            if (sound != bytes->size()) {
                *error = name + QStringLiteral(": damaged frame at offset %1").arg(sound);
                return false;
            }
        } else if (name == dataPrefix + databaseName) {
            QString problem;
            // The database file's own integrity, with the reason `databaseIsIntact` gives.
            if (!databaseIsIntact(root.filePath(name), &problem)) {
                *error = name + u": " + problem;
                return false;
            }
        }
    }
    return true;
}

// Locks the running till's lock and every box's, as the till does when it starts and when it
// opens a box: a lock already held means the till (or a tool) is using the data.
bool lockBoxes(const QString &boxesFolder, std::vector<std::unique_ptr<QFile>> *locks,
               QString *error)
{
    const QDir boxes(boxesFolder);
    // Every lock file in the boxes folder; with no boxes folder there are no locks to take and the
    // answer is true.
    for (const QString &name : boxes.entryList({u'*' + BoxFile::lockExtension}, QDir::Files)) {
        auto lock = std::make_unique<QFile>(boxes.filePath(name));
        // A lock that cannot be opened or taken means some other program has the data in use.
        if (!lock->open(QIODevice::ReadWrite) || !tryLockFile(*lock)) {
            *error = name == runningLockName
                ? QStringLiteral("the till is running: close it first")
                : QStringLiteral("the box %1 is open in another program: close the till first")
                      .arg(name.chopped(BoxFile::lockExtension.size()));
            return false;
        }
        // The open files stay in `locks`, which `restore` keeps until it returns.
        locks->push_back(std::move(lock));
    }
    return true;
}

// Moves `from` to `to` when it exists.
bool moveIfPresent(const QString &from, const QString &to, QString *error)
{
    // An absent source counts as success, so data with no pictures or preferences can still be
    // moved.
    if (!QFileInfo::exists(from))
        return true;
    // Creates the destination's parent folder first.
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Both are plain renames, which the staging and aside folders beside the data keep on the same
    // disk.
    const bool moved = QFileInfo(from).isDir() ? QDir().rename(from, to) : QFile::rename(from, to);
    if (!moved)
        *error = QStringLiteral("cannot move %1 to %2").arg(from, to);
    return moved;
}

} // namespace

Restored restore(const BackupSources &sources, const QString &archivePath, const QDateTime &time)
{
    // The archive must exist before any lock is taken.
    if (!QFileInfo(archivePath).isFile())
        return refusal(Status::Failed, archivePath + u": no such file");
    QString error;
    std::vector<std::unique_ptr<QFile>> locks;
    // Locks come first: while any is held, nothing is unpacked and the result is InUse.
    if (!lockBoxes(sources.boxesFolder, &locks, &error))
        return refusal(Status::InUse, error);

    const QDir data(sources.dataFolder);
    // One stamp names both the staging folder and the aside folder of this restore.
    const QString stamp = time.toUTC().toString(stampFormat);
    if (!data.mkpath(QStringLiteral(".")))
        return refusal(Status::Failed, u"cannot make the folder " + sources.dataFolder);
    // Unpacked beside the data, so that putting it in place is a rename on the same disk.
    const QString staging = data.filePath(u"restoring-" + stamp);
    // Clears anything left in a staging folder with the same stamp.
    QDir(staging).removeRecursively();
    QHash<QString, Entry> entries;
    {
        ArchiveReader reader;
        // Unpack, manifest, then content: any failure removes the staging folder and answers
        // Refused, with the current data untouched.
        if (!reader.unpack(archivePath, staging, &entries, &error)
            || !matchesManifest(staging, entries, &error)
            || !contentIsSound(staging, entries, &error)) {
            QDir(staging).removeRecursively();
            return refusal(Status::Refused, error);
        }
    }

    const QDir aside(data.filePath(u"before-restore-" + stamp));
    const QDir staged(staging);
    // The database moves with its "-wal" and "-shm" files, so no log of the old database stays
    // beside the restored one.
    const QStringList databaseFiles {databaseName, databaseName + u"-wal", databaseName + u"-shm"};
    bool moved = true;
    for (const QString &name : databaseFiles)
        moved = moved && moveIfPresent(data.filePath(name), aside.filePath(name), &error);
    // All current data goes aside before any staged data comes in.
    moved = moved
        && moveIfPresent(data.filePath(picturesName), aside.filePath(picturesName), &error)
        && moveIfPresent(sources.boxesFolder, aside.filePath(QStringLiteral("boxes")), &error)
        && moveIfPresent(sources.preferencesFile, aside.filePath(preferencesName), &error);
    // A failure here leaves part of the data aside; the message and `asideFolder` say where.
    if (!moved)
        return {Status::Failed, error + u" (the data moved so far is in " + aside.path() + u')',
                aside.path()};
    // Archive pieces that were absent stay absent, since `moveIfPresent` skips them.
    moved = moveIfPresent(staged.filePath(dataPrefix + databaseName), data.filePath(databaseName),
                          &error)
        && moveIfPresent(staged.filePath(dataPrefix + picturesName), data.filePath(picturesName),
                         &error)
        && moveIfPresent(staged.filePath(QStringLiteral("boxes")), sources.boxesFolder, &error)
        && moveIfPresent(staged.filePath(preferencesName), sources.preferencesFile, &error)
        && QDir().mkpath(sources.boxesFolder);
    // Staging is removed on success and on failure alike.
    QDir(staging).removeRecursively();
    syncDirectory(sources.dataFolder);
    if (!moved)
        return {Status::Failed, error + u" (the replaced data is in " + aside.path() + u')',
                aside.path()};
    // The count leaves out the manifest: database, 3 pictures, 2 boxes, preferences and manifest
    // make 8 entries, reported as 7.
    return {Status::Restored,
            QStringLiteral("Restored %1 entries; the replaced data is in %2")
                .arg(entries.size() - 1)
                .arg(aside.path()),
            aside.path()};
}

} // namespace Tillbook::Backup
