/*
 * Tests the tillbook-cli backup and restore commands end to end on a throwaway till. Till builds a
 * data folder with a SQLite database, a ticket box, a picture and preferences, and state()
 * snapshots them so runs can be compared byte for byte. Commands run as child processes through
 * runCli; openTickets reopens the box as the till would and counts any reported damage as failure.
 * The cases are a full round trip with its aside folder, a backup taken while another process
 * writes the box, a half-written frame, spoilt archives (exit code 3), refusal while a box is open
 * (exit code 4), folder choice, listing and daily rotation.
 */
#include "../durability/sample_ticket.h"
#include "backup_archive.h"
#include "cli_runner.h"
#include "sqlite_database.h"
#include "store/box_file.h"
#include "store/box_store.h"
#include "store/box_value.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so nested pictures and preferences can be written into a
    // fresh till.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file under `folder` with its bytes, by relative path; the boxes' lock files hold
// nothing and are made again when a box opens.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    // Walks every subfolder; keys are paths relative to the folder given.
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (!path.endsWith(BoxFile::lockExtension))
            files.insert(root.relativeFilePath(path), readFile(path));
    }
    return files;
}

const QString ticketBox = QStringLiteral("uid_12345678_tickets");

// A till of its own: data folder with the database, a picture and a ticket box, and its
// preferences beside it.
struct Till
{
    QTemporaryDir root;
    // The boxes sit inside the data folder, while the preferences file sits in a sibling "config"
    // folder.
    BackupSources sources {root.filePath(QStringLiteral("data")),
                           root.filePath(QStringLiteral("data/boxes")),
                           root.filePath(QStringLiteral("config/preferences.json"))};

    QStringList options() const
    {
        return {QStringLiteral("--data"), sources.dataFolder, QStringLiteral("--preferences"),
                sources.preferencesFile};
    }
    QString path(const QString &name) const { return root.filePath(name); }

    // Each call adds one database row holding the tag and stores tickets with ids tag plus number.
    // It adds a picture named after the tag and rewrites the preferences with the tag as LANGUAGE.
    // For example, fill("T-", 2) stores T-0 and T-1. It returns false at the first step that
    // fails.
    bool fill(const QString &tag, int tickets)
    {
        QDir().mkpath(sources.boxesFolder);
        SqliteDatabase database;
        QString error;
        const QByteArray document = tag.toUtf8();
        // The table is created only if missing, so a second fill adds a row to the same table;
        // statement 0 is the INSERT.
        if (!database.open(QDir(sources.dataFolder).filePath(QStringLiteral("cloud.db")),
                           {"CREATE TABLE IF NOT EXISTS documents(path TEXT)"},
                           {"INSERT INTO documents VALUES(?)"}, &error)
            || !database.run(0, {tag}, &error))
            return false;
        BoxStore store(sources.boxesFolder);
        if (!QCoro::waitFor(store.openBox<Ticket>(ticketBox)).isSuccess())
            return false;
        QList<std::pair<BoxKey, Ticket>> entries;
        for (int number = 0; number < tickets; ++number) {
            const QString id = tag + QString::number(number);
            entries.append({id, sampleTicket(id, 0)});
        }
        const bool stored
            = QCoro::waitFor(store.box<Ticket>(ticketBox)->putAll(entries)).isSuccess();
        // The box is closed so its lock is released before a CLI command runs.
        QCoro::waitFor(store.closeBox(ticketBox));
        return stored
            && writeFile(sources.dataFolder + u"/pictures/projects/1/" + tag + u".png",
                         "picture " + document)
            && writeFile(sources.preferencesFile, "{\"LANGUAGE\": \"" + document + "\"}\n");
    }

    // Data and preferences as they are now.
    QMap<QString, QByteArray> state() const
    {
        // The preferences file lies outside the data folder, so it is added under the key
        // "preferences".
        QMap<QString, QByteArray> files = snapshot(sources.dataFolder);
        files.insert(QStringLiteral("preferences"), readFile(sources.preferencesFile));
        return files;
    }
};

// The tickets of a box opened as the till opens it, or nothing when it drops anything.
std::optional<QHash<QString, Ticket>> openTickets(const QString &folder)
{
    BoxStore store(folder);
    bool damaged = false;
    // openBox can succeed after dropping damaged frames, so the listener's flag is what turns any
    // recovery into a failed open.
    store.setDamageListener(
        [&damaged](const QString &, const BoxFile::OpenReport &) { damaged = true; });
    if (!QCoro::waitFor(store.openBox<Ticket>(ticketBox)).isSuccess() || damaged)
        return std::nullopt;
    QHash<QString, Ticket> tickets;
    const Box<Ticket> *box = store.box<Ticket>(ticketBox);
    for (const auto &[key, ticket] : box->values())
        tickets.insert(key.text(), ticket);
    QCoro::waitFor(store.closeBox(ticketBox));
    return tickets;
}

} // namespace

class TestCliBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoreGivesBackTheDataOfTheBackup();
    void boxBeingWrittenIsArchivedWhole();
    void frameHalfWrittenIsLeftOut();
    void damagedArchiveIsRefused_data();
    void damagedArchiveIsRefused();
    void restoreIsRefusedWhileABoxIsOpen();
    void backupGoesToTheChosenFolder_data();
    void backupGoesToTheChosenFolder();
    void dailyBackups_data();
    void dailyBackups();
};

void TestCliBackup::restoreGivesBackTheDataOfTheBackup()
{
    Till till;
    QVERIFY(till.fill(QStringLiteral("T-"), 20));
    const QMap<QString, QByteArray> before = till.state();
    const QString archive = till.path(QStringLiteral("backup.tar"));
    const CliRun backup = runCli(
        QStringList {QStringLiteral("backup"), QStringLiteral("--to"), archive} + till.options());
    QVERIFY2(backup.exitCode == 0, backup.err.constData());

    // Later work: another database row, more tickets, another picture and language.
    QVERIFY(till.fill(QStringLiteral("later-"), 5));
    const QMap<QString, QByteArray> later = till.state();
    QVERIFY(later != before);

    const CliRun restore
        = runCli(QStringList {QStringLiteral("restore"), archive} + till.options());
    QVERIFY2(restore.exitCode == 0, restore.err.constData());
    QMap<QString, QByteArray> after = till.state();
    // The last space-separated word of the restore output is the aside folder, made relative to
    // the data folder. Its name must start with "before-restore-".
    const QString aside
        = QDir(till.sources.dataFolder)
              .relativeFilePath(QString::fromUtf8(restore.out).section(u' ', -1).trimmed());
    QVERIFY(aside.startsWith(u"before-restore-"));
    QMap<QString, QByteArray> replaced;
    // Files under the aside folder move into replaced, with the prefix stripped, so after keeps
    // only the restored data.
    for (auto file = after.begin(); file != after.end();) {
        if (file.key().startsWith(aside + u'/')) {
            replaced.insert(file.key().mid(aside.size() + 1), file.value());
            file = after.erase(file);
        } else {
            ++file;
        }
    }
    // The database is a consistent copy, not the same bytes; the rest comes back as it was.
    const QString database = QStringLiteral("cloud.db");
    QVERIFY(after.contains(database));
    QMap<QString, QByteArray> expected = before;
    // The database and its -wal and -shm files are removed from both sides, so the byte comparison
    // covers only the other files.
    for (const QString &name : QStringList {database, database + u"-wal", database + u"-shm"}) {
        after.remove(name);
        expected.remove(name);
    }
    QCOMPARE(after.keys(), expected.keys());
    QCOMPARE(after, expected);
    // The preferences moved aside are the ones from the later fill. The box holds the 20 backed-up
    // tickets, not 25, and the database holds only the first row.
    QCOMPARE(replaced.value(QStringLiteral("preferences.json")),
             later.value(QStringLiteral("preferences")));
    QCOMPARE(openTickets(till.sources.boxesFolder)->size(), 20);

    SqliteDatabase restored;
    QString error;
    QVERIFY2(restored.open(QDir(till.sources.dataFolder).filePath(database), {},
                           {"SELECT path FROM documents ORDER BY path"}, &error),
             qPrintable(error));
    sqlite3_stmt *rows = restored.bind(0, {});
    QStringList documents;
    while (restored.step(rows, &error))
        documents.append(SqliteDatabase::columnText(rows, 0));
    QCOMPARE(documents, QStringList {QStringLiteral("T-")});
}

void TestCliBackup::boxBeingWrittenIsArchivedWhole()
{
    Till till;
    QVERIFY(till.fill(QStringLiteral("T-"), 1));
    QProcess writer;
    // BOX_WRITER is a helper process that keeps storing tickets with ids starting "W-" in the same
    // box while the backup runs.
    writer.start(QStringLiteral(BOX_WRITER),
                 {till.sources.boxesFolder, ticketBox, QStringLiteral("W-"), QStringLiteral("0")});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
    // The tickets the writer stored before the backup starts.
    QStringList acknowledged;
    // Reads "ok <id>" lines until 300 tickets are acknowledged or 10 seconds pass without output.
    while (acknowledged.size() < 300 && writer.waitForReadyRead(10000)) {
        while (writer.canReadLine()) {
            const QList<QByteArray> words = writer.readLine().trimmed().split(' ');
            if (words.value(0) == "ok")
                acknowledged.append(QString::fromUtf8(words.value(1)));
        }
    }
    QVERIFY2(acknowledged.size() >= 300, writer.readAllStandardError().constData());
    const QString archive = till.path(QStringLiteral("backup.tar"));
    const CliRun backup = runCli(
        QStringList {QStringLiteral("backup"), QStringLiteral("--to"), archive} + till.options());
    // The writer is stopped only after the backup command returns, so the backup ran against a box
    // being written.
    writer.kill();
    writer.waitForFinished();
    QVERIFY2(backup.exitCode == 0, backup.err.constData());

    const CliRun restore
        = runCli(QStringList {QStringLiteral("restore"), archive} + till.options());
    QVERIFY2(restore.exitCode == 0, restore.err.constData());
    const auto tickets = openTickets(till.sources.boxesFolder);
    QVERIFY2(tickets, "the restored box drops damaged frames");
    // Every ticket acknowledged before the backup must come back equal to what was written.
    for (const QString &id : std::as_const(acknowledged))
        QCOMPARE(tickets->value(id), sampleTicket(id, 0));
}

void TestCliBackup::frameHalfWrittenIsLeftOut()
{
    Till till;
    QVERIFY(till.fill(QStringLiteral("T-"), 20));
    // The box as a reader sees it while the till's write of T-new is under way.
    QByteArray frame;
    const QString id = QStringLiteral("T-new");
    // A whole frame for T-new is encoded, and only its first half is appended to the box file.
    BoxFrames::append(frame, id, [&id](ByteWriter &writer) {
        writeBoxValue(writer, BoxValue {sampleTicket(id, 0)});
    });
    const QString boxFile = till.sources.boxesFolder + u'/' + ticketBox + BoxFile::frameExtension;
    QVERIFY(writeFile(boxFile, readFile(boxFile) + frame.first(frame.size() / 2)));
    const QByteArray live = readFile(boxFile);

    const QString archive = till.path(QStringLiteral("backup.tar"));
    const CliRun backup = runCli(
        QStringList {QStringLiteral("backup"), QStringLiteral("--to"), archive} + till.options());
    QVERIFY2(backup.exitCode == 0, backup.err.constData());
    // The live file is compared after the backup to show the backup changed nothing in it.
    QCOMPARE(readFile(boxFile), live); // the backup only reads the till's files
    const CliRun restore
        = runCli(QStringList {QStringLiteral("restore"), archive} + till.options());
    QVERIFY2(restore.exitCode == 0, restore.err.constData());
    const auto tickets = openTickets(till.sources.boxesFolder);
    QVERIFY2(tickets, "the restored box drops damaged frames");
    // The half frame is left out, so the restored box holds just the 20 complete tickets.
    QCOMPARE(tickets->size(), 20);
}

// How an archive is spoilt: bytes flipped or cut off, found from what it holds.
enum class Spoil {
    FlipInBox,
    FlipInDatabase,
    FlipInFirstHeader,
    CutInTheMiddle,
    CutBeforeManifest
};

void TestCliBackup::damagedArchiveIsRefused_data()
{
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<QString>("named");
    QTest::newRow("byte flipped in a box") << Spoil::FlipInBox << u"boxes/" + ticketBox + u".tbox";
    QTest::newRow("byte flipped in the database")
        << Spoil::FlipInDatabase << QStringLiteral("data/cloud.db");
    QTest::newRow("byte flipped in an entry's header")
        << Spoil::FlipInFirstHeader << QStringLiteral("the first entry");
    QTest::newRow("cut in the middle of the box")
        << Spoil::CutInTheMiddle << u"boxes/" + ticketBox + u".tbox";
    QTest::newRow("cut before the manifest")
        << Spoil::CutBeforeManifest << QStringLiteral("manifest.json");
}

void TestCliBackup::damagedArchiveIsRefused()
{
    QFETCH(Spoil, spoil);
    QFETCH(QString, named);
    Till till;
    QVERIFY(till.fill(QStringLiteral("T-"), 50));
    const QString archive = till.path(QStringLiteral("backup.tar"));
    QVERIFY(Backup::make(till.sources, archive, QDateTime::currentDateTimeUtc(), {}));
    QByteArray bytes = readFile(archive);
    // Each spot is found by searching the archive: the box file's whole contents, the SQLite
    // header text and the last occurrence of the manifest name. The box must come before the
    // manifest.
    const qsizetype box = bytes.indexOf(
        readFile(till.sources.boxesFolder + u'/' + ticketBox + BoxFile::frameExtension));
    const qsizetype database = bytes.indexOf("SQLite format 3");
    const qsizetype manifest = bytes.lastIndexOf(Backup::manifestName.toUtf8());
    QVERIFY(box > 0 && database > 0 && manifest > box);
    switch (spoil) {
    case Spoil::FlipInBox:
        // Flips one bit 100 bytes into the box's contents, or one bit 30 bytes into the database.
        bytes[box + 100] = char(bytes[box + 100] ^ 0x01);
        break;
    case Spoil::FlipInDatabase:
        bytes[database + 30] = char(bytes[database + 30] ^ 0x40);
        break;
    case Spoil::FlipInFirstHeader:
        // Byte 3 lies at the very start of the archive; the expected message names "the first
        // entry".
        bytes[3] = char(bytes[3] ^ 0x20);
        break;
    case Spoil::CutInTheMiddle:
        // Cuts the archive 1000 bytes after the box's start, inside a box holding 50 tickets.
        bytes.truncate(box + 1000);
        break;
    case Spoil::CutBeforeManifest:
        // Cuts at the manifest name's position, so the manifest entry is missing.
        bytes.truncate(manifest);
        break;
    }
    QVERIFY(writeFile(archive, bytes));
    const QMap<QString, QByteArray> before = till.state();

    const CliRun restore
        = runCli(QStringList {QStringLiteral("restore"), archive} + till.options());
    // Every spoilt archive must give exit code 3, an error naming the damaged part and an
    // untouched till.
    QCOMPARE(restore.exitCode, 3);
    QVERIFY2(restore.err.contains(named.toUtf8()), restore.err.constData());
    QCOMPARE(till.state(), before);
}

void TestCliBackup::restoreIsRefusedWhileABoxIsOpen()
{
    Till till;
    QVERIFY(till.fill(QStringLiteral("T-"), 3));
    const QString archive = till.path(QStringLiteral("backup.tar"));
    QVERIFY(Backup::make(till.sources, archive, QDateTime::currentDateTimeUtc(), {}));
    BoxStore store(till.sources.boxesFolder);
    // This process holds the box open, so the restore must give exit code 4, name the box and
    // leave the files alone. The box is closed only after the checks.
    QVERIFY(QCoro::waitFor(store.openBox<Ticket>(ticketBox)).isSuccess());
    const QMap<QString, QByteArray> before = till.state();

    const CliRun restore
        = runCli(QStringList {QStringLiteral("restore"), archive} + till.options());
    QCOMPARE(restore.exitCode, 4);
    QVERIFY2(restore.err.contains(ticketBox.toUtf8()), restore.err.constData());
    QCOMPARE(till.state(), before);
    QCoro::waitFor(store.closeBox(ticketBox));
}

void TestCliBackup::backupGoesToTheChosenFolder_data()
{
    QTest::addColumn<QString>("preferredFolder"); // relative to the till's root; empty for none
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("beside the data") << QString() << QStringLiteral("data/backups");
    QTest::newRow("chosen in the preferences") << QStringLiteral("usb") << QStringLiteral("usb");
}

void TestCliBackup::backupGoesToTheChosenFolder()
{
    QFETCH(QString, preferredFolder);
    QFETCH(QString, expectedFolder);
    Till till;
    QVERIFY(till.fill(QStringLiteral("T-"), 2));
    if (!preferredFolder.isEmpty()) {
        // The preference holds an absolute path under the till's root.
        const QJsonObject preferences {{Backup::folderPreference, till.path(preferredFolder)}};
        QVERIFY(writeFile(till.sources.preferencesFile, QJsonDocument(preferences).toJson()));
    }
    const CliRun backup = runCli(QStringList {QStringLiteral("backup")} + till.options());
    QVERIFY2(backup.exitCode == 0, backup.err.constData());
    // backup prints the path of the archive it made; its folder must be data/backups by default,
    // or the preferred one.
    const QString made = QString::fromUtf8(backup.out).trimmed();
    QCOMPARE(QFileInfo(made).absolutePath(), till.path(expectedFolder));

    const CliRun list
        = runCli(QStringList {QStringLiteral("backup"), QStringLiteral("list")} + till.options());
    QCOMPARE(list.exitCode, 0);
    const QStringList lines = QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // The fields after the first tab of the single list line must be the archive's size and path;
    // the first field is not checked.
    QCOMPARE(lines.constFirst().section(u'\t', 1),
             QStringLiteral("%1\t%2").arg(QFileInfo(made).size()).arg(made));
}

void TestCliBackup::dailyBackups_data()
{
    QTest::addColumn<QList<int>>("earlierDaysAgo"); // backups already in the folder
    QTest::addColumn<bool>("makesOne");
    QTest::addColumn<int>("kept");
    QTest::newRow("first backup") << QList<int> {} << true << 1;
    QTest::newRow("one already made today") << QList<int> {0, 1} << false << 2;
    QTest::newRow("yesterday's only") << QList<int> {1} << true << 2;
    QList<int> fourteenDays;
    for (int day = 1; day <= 14; ++day)
        fourteenDays.append(day);
    QTest::newRow("the oldest of fourteen goes") << fourteenDays << true << 14;
}

void TestCliBackup::dailyBackups()
{
    QFETCH(QList<int>, earlierDaysAgo);
    QFETCH(bool, makesOne);
    QFETCH(int, kept);
    Till till;
    QVERIFY(till.fill(QStringLiteral("T-"), 1));
    const QString folder = till.path(QStringLiteral("usb"));
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
    for (int days : earlierDaysAgo)
        QVERIFY(writeFile(folder + u'/' + Backup::archiveName(now.addDays(-days).addSecs(-60)),
                          "earlier"));
    // The last entry of the list is the oldest; with the fourteen days it is 14 days back.
    const QString oldest = earlierDaysAgo.isEmpty()
        ? QString()
        : Backup::archiveName(now.addDays(-earlierDaysAgo.constLast()).addSecs(-60));

    const auto made = Backup::makeDaily(till.sources, folder, now, QStringLiteral("1.0"));
    QVERIFY2(made, qPrintable(made.error()));
    // makeDaily returns an empty path when today already has a backup. For example, {0, 1} makes
    // none and keeps 2.
    QCOMPARE(!made->isEmpty(), makesOne);
    const QList<Backup::Listed> listed = Backup::list(folder);
    QCOMPARE(listed.size(), kept);
    if (makesOne) {
        QCOMPARE(listed.constLast().path, *made);
        QCOMPARE(listed.constLast().time, now.toUTC());
    }
    const bool oldestKept = std::any_of(listed.cbegin(), listed.cend(), [&](const auto &backup) {
        return QFileInfo(backup.path).fileName() == oldest;
    });
    // The oldest fake survives only while the earlier backups number fewer than keptDailyBackups.
    // The fourteen-day row expects 14 kept after the new one, so the oldest goes.
    QCOMPARE(oldestKept, !oldest.isEmpty() && earlierDaysAgo.size() < Backup::keptDailyBackups);
}

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
