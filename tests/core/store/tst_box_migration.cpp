/*
 * Exercises moveBoxes, which carries box files from an old folder into a new one and reports one
 * BoxMove per box. Each test builds boxes in the old folder with BoxStore, then calls moveBoxes
 * and checks three things: the reported outcomes, which files remain in the old folder, and the
 * records that reopen at the new place. Cases covered: a plain move (also across two file systems
 * when a second one exists), compaction files beside or instead of a frame file, a box held open
 * by another store, and a name already taken at the new place. init gives each test a fresh
 * temporary root, so no state carries between tests.
 */
#include "store/box_migration.h"
#include "store/box_store.h"

#include <QCoroTask>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Tillbook;

namespace {

// Fixed dates and operation type, so two tickets differ only in id and totalPrice; dateTime is
// local time and updatedAt is UTC.
Ticket makeTicket(const QString &id, double totalPrice)
{
    Ticket ticket;
    ticket.id = id;
    ticket.dateTime = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);
    ticket.operationType = OperationType::sell;
    ticket.totalPrice = totalPrice;
    ticket.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    return ticket;
}

// Stores `count` tickets, priced `price`, `price + 1`...
bool fillTickets(const QString &folder, const QString &name, int count, double price)
{
    // The store lives only inside this helper and the box is closed before returning, so moveBoxes
    // and later openings do not find the box in use.
    BoxStore store(folder);
    if (!QCoro::waitFor(store.openBox<Ticket>(name)).isSuccess())
        return false;
    QList<std::pair<BoxKey, Ticket>> entries;
    for (int index = 0; index < count; ++index) {
        const QString id = QStringLiteral("T-%1").arg(index);
        entries.append({id, makeTicket(id, price + index)});
    }
    // All records go in with one putAll; the close still runs when that write fails, and only the
    // write's result is returned.
    const bool stored = QCoro::waitFor(store.box<Ticket>(name)->putAll(entries)).isSuccess();
    QCoro::waitFor(store.closeBox(name));
    return stored;
}

// The tickets of a box, as "id=price", or a message when it does not open.
QStringList ticketsIn(const QString &folder, const QString &name)
{
    // A fresh store reads the box back from its files. A failed opening yields its message as the
    // only entry, so a QCOMPARE shows why.
    BoxStore store(folder);
    const Result opened = QCoro::waitFor(store.openBox<Ticket>(name));
    if (!opened.isSuccess())
        return {opened.message};
    QStringList tickets;
    for (const auto &[key, ticket] : store.box<Ticket>(name)->values())
        tickets.append(QStringLiteral("%1=%2").arg(key.text()).arg(ticket.totalPrice));
    // Sorted as text, so "T-10" comes before "T-2"; expectedTickets sorts the same way, so the
    // order of values() does not matter.
    tickets.sort();
    return tickets;
}

QStringList expectedTickets(int count, double price)
{
    QStringList tickets;
    for (int index = 0; index < count; ++index)
        tickets.append(QStringLiteral("T-%1=%2").arg(index).arg(price + index));
    tickets.sort();
    return tickets;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, so its absence can be compared too.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    // Only file names, sorted by name; subfolders are not listed.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestBoxMigration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void movesBoxesWithEveryRecord_data();
    void movesBoxesWithEveryRecord();
    void lockedBoxLeftAlone();
    void nameClashKeepsBoth();

private:
    // Replaced in each init, which removes the previous temporary root with everything in it.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_old;
    QString m_new;
};

void TestBoxMigration::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_old = m_root->filePath(QStringLiteral("Documents"));
    // The new folder is not created here; in movesBoxesWithEveryRecord nothing else creates it
    // before moveBoxes runs.
    m_new = m_root->filePath(QStringLiteral("data/boxes"));
    QVERIFY(QDir().mkpath(m_old));
}

void TestBoxMigration::movesBoxesWithEveryRecord_data()
{
    // One row moves within the temporary root; the other puts the old folder on a second file
    // system, where a rename alone cannot work.
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::newRow("one file system: renamed") << false;
    // Documents on another disk: copied, synced, then removed.
    QTest::newRow("two file systems: copied") << true;
}

void TestBoxMigration::movesBoxesWithEveryRecord()
{
    QFETCH(bool, acrossFileSystems);
    std::optional<QTemporaryDir> otherDisk;
    if (acrossFileSystems) {
        // /dev/shm serves as the second file system; the XXXXXX is replaced by QTemporaryDir with
        // a unique suffix.
        otherDisk.emplace(QStringLiteral("/dev/shm/tst_box_migration-XXXXXX"));
        // Skipped when /dev/shm is unusable or shares a device with the root, since the row would
        // then test nothing new.
        if (!otherDisk->isValid()
            || QStorageInfo(otherDisk->path()).device() == QStorageInfo(m_root->path()).device())
            QSKIP("No second file system (/dev/shm) here");
        // Only this row uses the other disk; the next init sets m_old back.
        m_old = otherDisk->path();
    }
    QVERIFY(fillTickets(m_old, QStringLiteral("uid_1_tickets"), 300, 1));
    QVERIFY(fillTickets(m_old, QStringLiteral("uid_1_products"), 3, 100));
    // A compaction that only missed its rename: the compaction file is that box.
    QVERIFY(fillTickets(m_old, QStringLiteral("uid_2_tickets"), 5, 50));
    // The box now has only a compaction file and no frame file.
    QVERIFY(QFile::rename(m_old + QStringLiteral("/uid_2_tickets.tbox"),
                          m_old + QStringLiteral("/uid_2_tickets.tbox-compact")));
    // A leftover compaction file beside its frame file: the frame file is the box.
    QFile leftover(m_old + QStringLiteral("/uid_1_tickets.tbox-compact"));
    // The partial bytes are not a sound box; after the move this file must be gone from both the
    // old folder and the new one.
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("partial");
    leftover.close();
    // The user's own papers stay where they are.
    const QStringList papers = {QStringLiteral("letter.odt"), QStringLiteral("shop_tickets.txt")};
    for (const QString &paper : papers) {
        QFile file(m_old + u'/' + paper);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QList<BoxMove> moves = moveBoxes(m_old, m_new);
    QStringList moved;
    for (const BoxMove &move : moves) {
        QCOMPARE(move.outcome, BoxMove::Outcome::Moved);
        // Without a clash at the new place, each box keeps its name.
        QCOMPARE(move.newName, move.name);
        QVERIFY2(move.message.contains(m_new), qPrintable(move.message));
        moved.append(move.name);
    }
    // Moves are reported sorted by name.
    QCOMPARE(moved,
             (QStringList {QStringLiteral("uid_1_products"), QStringLiteral("uid_1_tickets"),
                           QStringLiteral("uid_2_tickets")}));
    // Only the papers are left, so both compaction files were taken away along with their boxes.
    QCOMPARE(filesIn(m_old), papers);
    // Every record of the 300-ticket box arrives, whichever row moved it.
    QCOMPARE(ticketsIn(m_new, QStringLiteral("uid_1_tickets")), expectedTickets(300, 1));
    QCOMPARE(ticketsIn(m_new, QStringLiteral("uid_1_products")), expectedTickets(3, 100));
    QCOMPARE(ticketsIn(m_new, QStringLiteral("uid_2_tickets")), expectedTickets(5, 50));
    QVERIFY(!QFile::exists(m_new + QStringLiteral("/uid_1_tickets.tbox-compact")));
    // Nothing left to move.
    QVERIFY(moveBoxes(m_old, m_new).isEmpty());
}

void TestBoxMigration::lockedBoxLeftAlone()
{
    QVERIFY(fillTickets(m_old, QStringLiteral("uid_1_tickets"), 10, 1));
    QVERIFY(fillTickets(m_old, QStringLiteral("uid_1_products"), 2, 1));
    // Snapshot taken while no store has the box open, to prove later that the file was not
    // touched.
    const QByteArray inUse = readAll(m_old + QStringLiteral("/uid_1_tickets.tbox"));
    // A till of an earlier version has the ticket box open.
    BoxStore runningTill(m_old);
    QVERIFY(
        QCoro::waitFor(runningTill.openBox<Ticket>(QStringLiteral("uid_1_tickets"))).isSuccess());

    const QList<BoxMove> moves = moveBoxes(m_old, m_new);
    // The products box still moves; the held box is reported, not skipped silently, and comes
    // second by name.
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.at(0).name, QStringLiteral("uid_1_products"));
    QCOMPARE(moves.at(0).outcome, BoxMove::Outcome::Moved);
    QCOMPARE(moves.at(1).name, QStringLiteral("uid_1_tickets"));
    QCOMPARE(moves.at(1).outcome, BoxMove::Outcome::LeftInUse);
    QVERIFY2(moves.at(1).message.contains(QStringLiteral("in use by a running till")),
             qPrintable(moves.at(1).message));
    // The held file stays byte for byte as it was, and nothing of it appears at the new place.
    QCOMPARE(readAll(m_old + QStringLiteral("/uid_1_tickets.tbox")), inUse);
    QVERIFY(!QFile::exists(m_new + QStringLiteral("/uid_1_tickets.tbox")));

    // Once that till has closed it, the next start moves it.
    QCoro::waitFor(runningTill.closeBox(QStringLiteral("uid_1_tickets")));
    // Only the box left behind is reported; the products box is already at the new place.
    const QList<BoxMove> later = moveBoxes(m_old, m_new);
    QCOMPARE(later.size(), 1);
    QCOMPARE(later.at(0).outcome, BoxMove::Outcome::Moved);
    QCOMPARE(ticketsIn(m_new, QStringLiteral("uid_1_tickets")), expectedTickets(10, 1));
}

void TestBoxMigration::nameClashKeepsBoth()
{
    const QString name = QStringLiteral("uid_1_tickets");
    // A box of 4 tickets priced 10 already sits at the new place under the same name.
    QVERIFY(fillTickets(m_new, name, 4, 10));
    const QByteArray atNewPlace = readAll(m_new + QStringLiteral("/uid_1_tickets.tbox"));
    // Two rounds, each filling the old folder with the same name at a new price: the first lands
    // as name.from-documents and the second as name.from-documents-2.
    for (const double price : {20.0, 30.0}) {
        QVERIFY(fillTickets(m_old, name, 6, price));
        const QList<BoxMove> moves = moveBoxes(m_old, m_new);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.at(0).outcome, BoxMove::Outcome::MovedUnderOtherName);
        QVERIFY2(moves.at(0).message.contains(QStringLiteral("both are kept")),
                 qPrintable(moves.at(0).message));
    }
    // The box that was already there is never overwritten.
    QCOMPARE(readAll(m_new + QStringLiteral("/uid_1_tickets.tbox")), atNewPlace);
    QCOMPARE(ticketsIn(m_new, name), expectedTickets(4, 10));
    QCOMPARE(ticketsIn(m_new, name + QStringLiteral(".from-documents")), expectedTickets(6, 20));
    QCOMPARE(ticketsIn(m_new, name + QStringLiteral(".from-documents-2")), expectedTickets(6, 30));
    // The old frame file is gone after the second round as well.
    QVERIFY(!QFile::exists(m_old + QStringLiteral("/uid_1_tickets.tbox")));
}

// Runs the test without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_GUILESS_MAIN(TestBoxMigration)
#include "tst_box_migration.moc"
