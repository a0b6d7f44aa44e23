/*
 * Exercises BoxStore and its typed boxes: opening and closing, per-file locking, recovery of
 * damaged files, compaction, decoding of large files, and write ordering. Most tests write frames
 * directly with BoxFrames::append and writeTicketValue, so the expected file bytes are known. They
 * then open the box through a BoxStore and compare both the records and the bytes left on disk.
 * Writes are coroutines awaited with QCoro::waitFor. Some tests start several before waiting, to
 * check that they are applied in the order they were started. init gives each test an empty
 * temporary folder.
 */
#include "session/clock.h"
#include "store/box_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// Every field is set, and dateTime carries 123 ms, so comparing whole tickets after a reopen shows
// any field or precision lost on the way.
Ticket makeTicket(const QString &id, bool deleted = false)
{
    Ticket ticket;
    ticket.id = id;
    ticket.dateTime = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::LocalTime);
    ticket.operationType = OperationType::sell;
    ticket.items = {TicketItem {QStringLiteral("P-1"), QStringLiteral("kg"),
                                QStringLiteral("Tomatoes"), 3.5, 2.0}};
    ticket.totalPrice = 7.0;
    ticket.userId = QStringLiteral("ali");
    ticket.totalProfit = 1.0;
    ticket.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    ticket.isDeleted = deleted;
    return ticket;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate replaces the whole file with the given bytes, as a damaged or hand-made file would
    // be.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray textKeyBytes(const QByteArray &utf8)
{
    // A byte 1, one length byte, then the UTF-8 text; only keys shorter than 256 bytes fit the
    // single length byte. Used to find where a given key's frame sits in a file.
    return QByteArray(1, char(1)) + QByteArray(1, char(utf8.size())) + utf8;
}

Result put(Box<Ticket> *box, const Ticket &ticket)
{
    // Waits for the write to finish, so the next step sees its result.
    return QCoro::waitFor(box->put(ticket.id, ticket));
}

Result open(BoxStore &store, const QString &name)
{
    return QCoro::waitFor(store.openBox<Ticket>(name));
}

// One changed byte: in frame `frame`, `at` bytes from its start (from its end when negative),
// its bits in `mask` flipped.
struct Damage
{
    // Index into the list of frame ranges built in damageInTheMiddleDropped.
    int frame = 0;
    // Negative counts back from the frame's end: -1 is its last byte.
    int at = 0;
    quint8 mask = 0;
};

} // namespace

// Needed so QList<Damage> can be a QTest data column.
Q_DECLARE_METATYPE(Damage)

class TestBoxStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void storeAndReopen();
    void openingIsIdempotentAndShared();
    void lockedBoxRefused();
    void damagedTailRecovered();
    void damageInTheMiddleDropped_data();
    void damageInTheMiddleDropped();
    void undecodableRecordFailsOpening();
    void compactsAtThe62ndStore();
    void compactionCountsWhatOpeningFound();
    void largeBoxAppliedInFileOrder();
    void localDateTimesAcrossClockChanges_data();
    void localDateTimesAcrossClockChanges();
    void writesKeepTheirOrder();
    void closedBoxRefusesWrites();
    void emptyWriteChangesNothing();
    void invalidNamesRefused_data();
    void invalidNamesRefused();

private:
    QString framePath(const QString &name) const
    {
        // The frame file of a box: its name plus .tbox in the test folder.
        return m_dir->filePath(name + QStringLiteral(".tbox"));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBoxStore::init()
{
    // A new empty folder per test, so no box or lock carries over.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestBoxStore::storeAndReopen()
{
    QTemporaryDir &dir = *m_dir;
    {
        BoxStore store(dir.path());
        // Opened under "UID_1", yet the file checked below is named in lower case, so
        // ticketBoxName maps the user id to a lower-case name.
        QVERIFY(QCoro::waitFor(openUserBoxes(store, QStringLiteral("UID_1"))).isSuccess());
        auto *box = store.box<Ticket>(ticketBoxName(QStringLiteral("UID_1")));
        QVERIFY(box);
        QVERIFY(QCoro::waitFor(box->put(QStringLiteral("T-1"), makeTicket(QStringLiteral("T-1"))))
                    .isSuccess());
        QVERIFY(
            QCoro::waitFor(box->put(QStringLiteral("T-2"), makeTicket(QStringLiteral("T-2"), true)))
                .isSuccess());
        // A ticket marked deleted is still a stored record and counts in size.
        QCOMPARE(box->size(), 2);
        QCoro::waitFor(closeUserBoxes(store, QStringLiteral("UID_1")));
        QVERIFY(!store.isOpen(ticketBoxName(QStringLiteral("UID_1"))));
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("uid_1_tickets.tbox"))));
    // A second store must get both tickets back from the file alone.
    BoxStore store(dir.path());
    QVERIFY(QCoro::waitFor(store.openBox<Ticket>(QStringLiteral("uid_1_tickets"))).isSuccess());
    auto *box = store.box<Ticket>(QStringLiteral("uid_1_tickets"));
    QVERIFY(box);
    QCOMPARE(box->size(), 2);
    QCOMPARE(*box->get(QStringLiteral("T-1")), makeTicket(QStringLiteral("T-1")));
    QCOMPARE(*box->get(QStringLiteral("T-2")), makeTicket(QStringLiteral("T-2"), true));
}

void TestBoxStore::openingIsIdempotentAndShared()
{
    BoxStore store(m_dir->path());
    // Two requests before the first has finished: one opening, both told it succeeded.
    auto first = openUserBoxes(store, QStringLiteral("uid_12345678"));
    auto second = openUserBoxes(store, QStringLiteral("uid_12345678"));
    QVERIFY(QCoro::waitFor(first).isSuccess());
    QVERIFY(QCoro::waitFor(second).isSuccess());
    auto *box = store.box<Ticket>(ticketBoxName(QStringLiteral("uid_12345678")));
    QVERIFY(box);
    QVERIFY(put(box, makeTicket(QStringLiteral("T-1"))).isSuccess());
    // Entering the project again keeps the same open box.
    QVERIFY(QCoro::waitFor(openUserBoxes(store, QStringLiteral("uid_12345678"))).isSuccess());
    // Opening again hands out the very same box object, not a new one.
    QCOMPARE(store.box<Ticket>(ticketBoxName(QStringLiteral("uid_12345678"))), box);
    QVERIFY(store.box<Product>(productBoxName(QStringLiteral("uid_12345678"))));
    // The wrong record kind is not handed out.
    QVERIFY(!store.box<Product>(ticketBoxName(QStringLiteral("uid_12345678"))));
    QCoro::waitFor(closeUserBoxes(store, QStringLiteral("uid_12345678")));
    QCoro::waitFor(closeUserBoxes(store, QStringLiteral("uid_12345678"))); // closed stays closed
    QVERIFY(!store.isOpen(productBoxName(QStringLiteral("uid_12345678"))));
}

void TestBoxStore::lockedBoxRefused()
{
    // Two stores on one folder: the second opening must fail while the first holds the file.
    BoxStore first(m_dir->path());
    BoxStore second(m_dir->path());
    QVERIFY(open(first, QStringLiteral("shop")).isSuccess());
    const Result refused = open(second, QStringLiteral("shop"));
    QVERIFY(!refused.isSuccess());
    QVERIFY2(refused.message.contains(QStringLiteral("in use by another program")),
             qPrintable(refused.message));
    QCoro::waitFor(first.closeBox(QStringLiteral("shop")));
    QVERIFY(open(second, QStringLiteral("shop")).isSuccess()); // free again once closed
}

void TestBoxStore::damagedTailRecovered()
{
    {
        BoxStore store(m_dir->path());
        QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
        auto *box = store.box<Ticket>(QStringLiteral("shop"));
        for (int index = 1; index <= 3; ++index)
            QVERIFY(put(box, makeTicket(QStringLiteral("T-%1").arg(index))).isSuccess());
    }
    const QByteArray whole = readAll(framePath(QStringLiteral("shop")));
    // The three tickets differ only in the digit of their id, so their frames have one size and a
    // third of the file is one frame.
    const qsizetype frameSize = whole.size() / 3;
    // A write cut short by a power failure.
    writeAll(framePath(QStringLiteral("shop")), whole.left(whole.size() - 10));
    // The info message must be emitted, or the test fails; this also keeps it out of the output.
    QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
    {
        BoxStore store(m_dir->path());
        QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
        auto *box = store.box<Ticket>(QStringLiteral("shop"));
        QCOMPARE(box->size(), 2);
        // The broken tail is cut off the file, leaving exactly the first two frames.
        QCOMPARE(readAll(framePath(QStringLiteral("shop"))), whole.left(2 * frameSize));
        // Writing goes on from the end of the last whole frame.
        QVERIFY(put(box, makeTicket(QStringLiteral("T-4"))).isSuccess());
    }
    // One changed byte in the last frame: nothing sound follows it, so it is a tail too.
    QByteArray flipped = readAll(framePath(QStringLiteral("shop")));
    // 30 bytes before the end lies within T-4's frame, which is the last one.
    flipped[flipped.size() - 30] = char(flipped[flipped.size() - 30] ^ 0x01);
    writeAll(framePath(QStringLiteral("shop")), flipped);
    QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
    BoxStore store(m_dir->path());
    const Result opened = open(store, QStringLiteral("shop"));
    // A torn tail is recovered with a plain success and an empty message.
    QCOMPARE(opened, Result::success({}));
    const auto *box = store.box<Ticket>(QStringLiteral("shop"));
    QCOMPARE(box->size(), 2);
    QVERIFY(!box->get(QStringLiteral("T-4")));
    QCOMPARE(box->openReport().tornTail, true);
    // A torn tail leaves no damaged copy beside the file.
    QVERIFY(box->openReport().damagedCopy.isEmpty());
    QCOMPARE(readAll(framePath(QStringLiteral("shop"))), whole.left(2 * frameSize));
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
}

void TestBoxStore::damageInTheMiddleDropped_data()
{
    // Where the bytes of a 1,000-ticket box are changed, and the tickets whose frames that
    // damages; every other frame must be kept.
    QTest::addColumn<QList<Damage>>("damages");
    QTest::addColumn<QList<int>>("lost");
    QTest::addColumn<bool>("copied"); // false: a torn tail, cut without a copy

    // Builds a row with a single damaged byte.
    const auto one = [](int frame, int at, quint8 mask) {
        return QList<Damage> {{frame, at, mask}};
    };
    // Offsets 40 and 60 fall in the value, offset 7 in the key, and 0 and 3 in the length field.
    QTest::newRow("first frame, a value bit") << one(0, 40, 0x04) << QList<int> {0} << true;
    QTest::newRow("middle frame, a value bit") << one(500, 60, 0x80) << QList<int> {500} << true;
    QTest::newRow("middle frame, a key bit") << one(500, 7, 0x01) << QList<int> {500} << true;
    // One shorter, and reaching far past the end of the file.
    QTest::newRow("length field, low bit") << one(300, 0, 0x01) << QList<int> {300} << true;
    QTest::newRow("length field, high bit") << one(300, 3, 0x40) << QList<int> {300} << true;
    // The last byte of frame 700, where its checksum ends.
    QTest::newRow("checksum") << one(700, -1, 0x10) << QList<int> {700} << true;
    QTest::newRow("two frames apart")
        << QList<Damage> {{100, 50, 0x02}, {900, -3, 0x01}} << QList<int> {100, 900} << true;
    // Adjacent damaged frames must be reported as one dropped range.
    QTest::newRow("two neighbouring frames")
        << QList<Damage> {{400, 50, 0x02}, {401, 0, 0x08}} << QList<int> {400, 401} << true;
    // Damage in the last frame is treated as a torn tail: it is cut, with no copy, no warning and
    // no listener call.
    QTest::newRow("last frame: a torn tail") << one(999, 20, 0x01) << QList<int> {999} << false;
}

void TestBoxStore::damageInTheMiddleDropped()
{
    QFETCH(QList<Damage>, damages);
    QFETCH(QList<int>, lost);
    QFETCH(bool, copied);

    // Zero-padded ids (T-0000 to T-0999) of equal length; each frame's offset and length are
    // recorded for aiming the damage.
    QByteArray whole;
    QList<BoxFrames::Range> frames;
    for (int index = 0; index < 1000; ++index) {
        Ticket ticket = makeTicket(QStringLiteral("T-%1").arg(index, 4, 10, QLatin1Char('0')));
        ticket.totalPrice = index;
        const qint64 offset = whole.size();
        BoxFrames::append(whole, BoxKey(ticket.id),
                          [&ticket](ByteWriter &writer) { writeTicketValue(writer, ticket); });
        frames.append({offset, whole.size() - offset});
    }
    QByteArray damaged = whole;
    for (const Damage &damage : damages) {
        const BoxFrames::Range &frame = frames.at(damage.frame);
        // E.g. at -1 with a frame ending at byte 5000 changes byte 4999.
        const qint64 at = damage.at >= 0 ? frame.offset + damage.at : frame.end() + damage.at;
        damaged[at] = char(damaged[at] ^ damage.mask);
    }
    writeAll(framePath(QStringLiteral("shop")), damaged);

    // What must be left: every frame but the damaged ones, in file order.
    QByteArray kept;
    std::vector<BoxFrames::Range> dropped;
    for (int index = 0; index < frames.size(); ++index) {
        const BoxFrames::Range &frame = frames.at(index);
        if (!lost.contains(index))
            kept += whole.mid(frame.offset, frame.length);
        else if (!dropped.empty() && dropped.back().end() == frame.offset)
            dropped.back().length += frame.length;
        else
            dropped.push_back(frame);
    }

    QList<std::pair<QString, qint64>> heard;
    BoxStore store(m_dir->path());
    // Records each call, so the test can check it happens once, for this box and with the bytes
    // dropped.
    store.setDamageListener([&heard](const QString &name, const BoxFile::OpenReport &report) {
        heard.append({name, report.droppedBytes()});
    });
    QTest::ignoreMessage(QtInfoMsg, "Recovering corrupted box.");
    // The warning naming the damage is expected only when a copy is made.
    if (copied)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was damaged")));
    // One second earlier, since the copy's name holds whole seconds; a second more of slack is
    // allowed below.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const Result opened = open(store, QStringLiteral("shop"));
    QVERIFY2(opened.isSuccess(), qPrintable(opened.message));
    const auto *box = store.box<Ticket>(QStringLiteral("shop"));
    QCOMPARE(box->size(), 1000 - lost.size());
    for (int index = 0; index < 1000; ++index) {
        const QString id = QStringLiteral("T-%1").arg(index, 4, 10, QLatin1Char('0'));
        const Ticket *ticket = box->get(id);
        // Each ticket is present exactly when its frame was not damaged, and present ones keep
        // their price.
        QCOMPARE(ticket == nullptr, lost.contains(index));
        if (ticket)
            QCOMPARE(ticket->totalPrice, double(index));
    }
    const BoxFile::OpenReport &report = box->openReport();
    QCOMPARE(report.dropped, dropped);
    QCOMPARE(report.tornTail, !copied);
    // Compared as hex, so a mismatch shows readable bytes.
    QCOMPARE(readAll(framePath(QStringLiteral("shop"))).toHex(), kept.toHex());

    const QStringList copies
        = QDir(m_dir->path()).entryList({QStringLiteral("shop.tbox.damaged-*")});
    if (!copied) {
        QVERIFY(copies.isEmpty());
        QVERIFY(report.damagedCopy.isEmpty());
        QVERIFY(heard.isEmpty());
        QVERIFY(opened.message.isEmpty());
        return;
    }
    // The file as it was, named after the UTC time of the copy.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(report.damagedCopy, m_dir->filePath(copies.constFirst()));
    QCOMPARE(readAll(report.damagedCopy), damaged);
    QDateTime stamp
        = QDateTime::fromString(copies.constFirst().mid(18), QStringLiteral("yyyyMMdd'T'HHmmss"));
    // The copy is named after the UTC time, so it is read back as UTC.
    stamp.setTimeSpec(Qt::UTC);
    QVERIFY2(stamp >= before.addSecs(-1) && stamp <= QDateTime::currentDateTimeUtc(),
             qPrintable(copies.constFirst()));
    // The caller is told which box, how much was dropped and where the copy is.
    QCOMPARE(heard,
             (QList<std::pair<QString, qint64>> {
                 {QStringLiteral("shop"), damaged.size() - kept.size()}}));
    // The message names the box in quotes, the path of the copy and the number of bytes dropped.
    for (const QString &part : {QStringLiteral("\"shop\""), report.damagedCopy,
                                QString::number(damaged.size() - kept.size())})
        QVERIFY2(opened.message.contains(part), qPrintable(opened.message));

    // Sound now: writing goes on, and the next opening drops nothing.
    QVERIFY(put(store.box<Ticket>(QStringLiteral("shop")), makeTicket(QStringLiteral("T-new")))
                .isSuccess());
    QCoro::waitFor(store.closeBox(QStringLiteral("shop")));
    BoxStore reopened(m_dir->path());
    // The repaired file now opens with a plain success.
    QCOMPARE(open(reopened, QStringLiteral("shop")), Result::success({}));
    // The one new ticket is counted in.
    QCOMPARE(reopened.box<Ticket>(QStringLiteral("shop"))->size(), 1001 - lost.size());
    QVERIFY(reopened.box<Ticket>(QStringLiteral("shop"))->openReport().dropped.empty());
}

void TestBoxStore::undecodableRecordFailsOpening()
{
    QByteArray frames;
    BoxFrames::append(frames, BoxKey(QStringLiteral("T-1")), [](ByteWriter &writer) {
        writeTicketValue(writer, makeTicket(QStringLiteral("T-1")));
    });
    // A sound frame (its checksum matches) whose value is a ticket missing its fields.
    BoxFrames::append(frames, BoxKey(QStringLiteral("T-2")), [](ByteWriter &writer) {
        // Four hand-written bytes, too few for a ticket, inside a frame whose checksum still
        // matches.
        writer.u8(34);
        writer.u8(1);
        writer.u8(0);
        writer.u8(4);
    });
    writeAll(framePath(QStringLiteral("shop")), frames);
    BoxStore store(m_dir->path());
    const Result failed = open(store, QStringLiteral("shop"));
    QVERIFY(!failed.isSuccess());
    // The message names the key and the decoder's error.
    QVERIFY2(failed.message.contains(QStringLiteral("T-2"))
                 && failed.message.contains(QStringLiteral("Not enough bytes available.")),
             qPrintable(failed.message));
    // An undecodable value fails the whole opening: the box stays closed and the file untouched,
    // with no recovery.
    QVERIFY(!store.isOpen(QStringLiteral("shop")));
    QCOMPARE(readAll(framePath(QStringLiteral("shop"))), frames); // left as it was
}

void TestBoxStore::compactsAtThe62ndStore()
{
    BoxStore store(m_dir->path());
    QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
    auto *box = store.box<Ticket>(QStringLiteral("shop"));
    Ticket ticket = makeTicket(QStringLiteral("T-1"));
    QVERIFY(put(box, ticket).isSuccess());
    // The test relies on every later frame of T-1 having this size, as only totalPrice changes.
    const qint64 oneFrame = QFileInfo(framePath(QStringLiteral("shop"))).size();
    // This int shadows the BoxStore named store within the loop.
    for (int store = 2; store <= 61; ++store) {
        ticket.totalPrice = store;
        QVERIFY(put(box, ticket).isSuccess());
    }
    // 60 obsolete frames: not yet.
    QCOMPARE(QFileInfo(framePath(QStringLiteral("shop"))).size(), 61 * oneFrame);
    ticket.totalPrice = 62;
    QVERIFY(put(box, ticket).isSuccess());
    // The 62nd store compacts down to the one latest frame of T-1.
    QCOMPARE(QFileInfo(framePath(QStringLiteral("shop"))).size(), oneFrame);
    // The temporary compaction file does not remain.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("shop.tbox-compact"))));
    // The count starts again: 60 more stores do not compact.
    for (int store = 63; store <= 122; ++store) {
        ticket.totalPrice = store;
        QVERIFY(put(box, ticket).isSuccess());
    }
    // The count restarts after compaction: 60 more stores give 61 frames again and do not compact.
    QCOMPARE(QFileInfo(framePath(QStringLiteral("shop"))).size(), 61 * oneFrame);
    QCoro::waitFor(store.closeBox(QStringLiteral("shop")));

    BoxStore reopened(m_dir->path());
    QVERIFY(open(reopened, QStringLiteral("shop")).isSuccess());
    // The value of the last store survives a reopen.
    QCOMPARE(reopened.box<Ticket>(QStringLiteral("shop"))->get(QStringLiteral("T-1"))->totalPrice,
             122.0);
}

void TestBoxStore::compactionCountsWhatOpeningFound()
{
    // A file left with 61 obsolete frames of T-1 and a deleted T-3: the next store compacts,
    // keeping the latest frame of each live key, in file order.
    QByteArray frames;
    // Returns the bytes of the frame just appended.
    const auto appendTicket = [&frames](const Ticket &ticket) {
        const qsizetype start = frames.size();
        BoxFrames::append(frames, BoxKey(ticket.id),
                          [&ticket](ByteWriter &writer) { writeTicketValue(writer, ticket); });
        return frames.mid(start);
    };
    Ticket first = makeTicket(QStringLiteral("T-1"));
    QByteArray latestFirst;
    // 62 frames of T-1, of which 61 are obsolete; T-3 is written once at store 30 and deleted at
    // the end.
    for (int store = 1; store <= 62; ++store) {
        first.totalPrice = store;
        latestFirst = appendTicket(first);
        if (store == 30)
            appendTicket(makeTicket(QStringLiteral("T-3")));
    }
    BoxFrames::appendDeletion(frames, BoxKey(QStringLiteral("T-3")));
    writeAll(framePath(QStringLiteral("shop")), frames);

    BoxStore store(m_dir->path());
    QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
    auto *box = store.box<Ticket>(QStringLiteral("shop"));
    QCOMPARE(box->size(), 1);
    // Opening alone does not compact; the file keeps its full size.
    QCOMPARE(QFileInfo(framePath(QStringLiteral("shop"))).size(), frames.size());
    const Ticket second = makeTicket(QStringLiteral("T-2"));
    // This store compacts, because the obsolete frames found while opening count as stores.
    QVERIFY(put(box, second).isSuccess());
    QByteArray secondFrame;
    BoxFrames::append(secondFrame, BoxKey(second.id),
                      [&second](ByteWriter &writer) { writeTicketValue(writer, second); });
    // Only T-1's latest frame and the new T-2 frame remain; T-3's frame and its deletion are both
    // gone.
    QCOMPARE(readAll(framePath(QStringLiteral("shop"))).toHex(),
             QByteArray(latestFirst + secondFrame).toHex());
    QCOMPARE(box->get(QStringLiteral("T-1"))->totalPrice, 62.0);
    QVERIFY(!box->get(QStringLiteral("T-3")));
}

void TestBoxStore::largeBoxAppliedInFileOrder()
{
    // Large enough to be decoded in two halves: a key written in the first half, rewritten
    // and deleted in the second, and rewritten across the halves, ends as the file says.
    constexpr int count = 6000;
    QByteArray frames;
    // Frames are appended without any store, giving a file with known contents.
    const auto appendTicket = [&frames](const Ticket &ticket) {
        BoxFrames::append(frames, BoxKey(ticket.id),
                          [&ticket](ByteWriter &writer) { writeTicketValue(writer, ticket); });
    };
    for (int index = 0; index < count; ++index) {
        Ticket ticket = makeTicket(QStringLiteral("T-%1").arg(index, 5, 10, QLatin1Char('0')));
        ticket.totalPrice = index;
        appendTicket(ticket);
    }
    // Appended after all 6000: T-00010 rewritten, T-00020 deleted then written again, T-05990
    // deleted.
    Ticket rewritten = makeTicket(QStringLiteral("T-00010"));
    rewritten.totalPrice = -1;
    appendTicket(rewritten);
    BoxFrames::appendDeletion(frames, BoxKey(QStringLiteral("T-00020")));
    Ticket restored = makeTicket(QStringLiteral("T-00020"));
    restored.totalPrice = -2;
    appendTicket(restored);
    BoxFrames::appendDeletion(frames, BoxKey(QStringLiteral("T-05990")));
    writeAll(framePath(QStringLiteral("shop")), frames);

    {
        BoxStore store(m_dir->path());
        QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
        const auto *box = store.box<Ticket>(QStringLiteral("shop"));
        // Only the deleted T-05990 is missing.
        QCOMPARE(box->size(), count - 1);
        QCOMPARE(box->get(QStringLiteral("T-00010"))->totalPrice, -1.0);
        QCOMPARE(box->get(QStringLiteral("T-00020"))->totalPrice, -2.0);
        QCOMPARE(box->get(QStringLiteral("T-03000"))->totalPrice, 3000.0);
        QVERIFY(!box->get(QStringLiteral("T-05990")));
        const Ticket *last = box->get(QStringLiteral("T-05999"));
        QVERIFY(last);
        // Fields of the last ticket decode whole, including items, id and dateTime.
        QCOMPARE(last->items.constFirst().title, QStringLiteral("Tomatoes"));
        QCOMPARE(last->id, QStringLiteral("T-05999"));
        QCOMPARE(last->dateTime, makeTicket(last->id).dateTime);
    }

    // Two undecodable values, one in each half: the first in the file is reported.
    QByteArray damaged = frames;
    for (const QByteArray &id : {QByteArray("T-00100"), QByteArray("T-05000")}) {
        QByteArray value;
        BoxFrames::append(value, BoxKey(QString::fromLatin1(id)), [](ByteWriter &writer) {
            // Two hand-written bytes, too few for a ticket value.
            writer.u8(34);
            writer.u8(0);
        });
        // Assumes a 4-byte little-endian frame length just before the key bytes, giving the
        // frame's start.
        const qsizetype at = damaged.indexOf(textKeyBytes(id)) - 4;
        QVERIFY(at >= 0);
        const quint32 length = qFromLittleEndian<quint32>(damaged.constData() + at);
        // The whole original frame is swapped for the short one.
        damaged.replace(at, length, value);
    }
    writeAll(framePath(QStringLiteral("shop")), damaged);
    BoxStore store(m_dir->path());
    const Result failed = open(store, QStringLiteral("shop"));
    QVERIFY(!failed.isSuccess());
    // The frame for T-00100 comes first in the file, so it is the one named.
    QVERIFY2(failed.message.contains(QStringLiteral("\"T-00100\"")), qPrintable(failed.message));
    // A failed opening leaves the file as it was.
    QCOMPARE(readAll(framePath(QStringLiteral("shop"))), damaged);
}

void TestBoxStore::localDateTimesAcrossClockChanges_data()
{
    QTest::addColumn<QDateTime>("first");
    // Europe/Paris moves its clocks at 01:00 UTC on both dates; 6000 tickets at 1.201 s span about
    // two hours from midnight UTC, across the change.
    QTest::newRow("clocks go forward") << QDateTime(QDate(2024, 3, 31), QTime(0, 0), Qt::UTC);
    QTest::newRow("clocks go back, an hour twice")
        << QDateTime(QDate(2024, 10, 27), QTime(0, 0), Qt::UTC);
}

void TestBoxStore::localDateTimesAcrossClockChanges()
{
    // Tickets 1.2 s apart over two hours around a change of the clocks, enough to be decoded
    // by two threads at once: each keeps its instant and its side of the change.
    QFETCH(QDateTime, first);
    ManualClock::setProcessTimeZone("Europe/Paris");
    // The process time zone is reset when the test ends, even when a check fails.
    const auto systemZone = qScopeGuard([] { ManualClock::setProcessTimeZone({}); });
    constexpr int count = 6000;
    QByteArray frames;
    QList<QDateTime> written;
    for (int index = 0; index < count; ++index) {
        Ticket ticket = makeTicket(QStringLiteral("T-%1").arg(index, 5, 10, QLatin1Char('0')));
        ticket.dateTime = QDateTime::fromMSecsSinceEpoch(
            first.toMSecsSinceEpoch() + index * qint64(1201), Qt::LocalTime);
        written.append(ticket.dateTime);
        BoxFrames::append(frames, BoxKey(ticket.id),
                          [&ticket](ByteWriter &writer) { writeTicketValue(writer, ticket); });
    }
    writeAll(framePath(QStringLiteral("shop")), frames);

    BoxStore store(m_dir->path());
    QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
    const auto *box = store.box<Ticket>(QStringLiteral("shop"));
    QCOMPARE(box->size(), count);
    qsizetype index = 0;
    // Ids are zero-padded, so key order and write order agree, and index follows the written list.
    for (const auto &entry : box->values()) {
        const QDateTime &read = entry.second.dateTime;
        const QDateTime &expected = written.at(index++);
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
        QCOMPARE(read.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        // Wall time alone is ambiguous in the repeated hour; the offset tells which side of the
        // change a ticket lies on.
        QCOMPARE(read.time(), expected.time());
        QCOMPARE(read.offsetFromUtc(), expected.offsetFromUtc());
    }
}

void TestBoxStore::writesKeepTheirOrder()
{
    BoxStore store(m_dir->path());
    QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
    auto *box = store.box<Ticket>(QStringLiteral("shop"));
    // Started back to back without waiting, as two quick sales or a cancel and a restore are.
    std::vector<QCoro::Task<Result>> writes;
    Ticket ticket = makeTicket(QStringLiteral("T-1"));
    for (int round = 0; round < 20; ++round) {
        // isDeleted alternates, so the last round, 19, leaves T-1 not deleted with price 19.
        ticket.isDeleted = round % 2 == 0;
        ticket.totalPrice = round;
        writes.push_back(box->put(ticket.id, ticket));
        // Keys T-100 to T-119 each get a ticket whose own id is "T-x"; with T-1 that makes 21
        // keys.
        writes.push_back(
            box->put(QStringLiteral("T-%1").arg(100 + round), makeTicket(QStringLiteral("T-x"))));
    }
    for (auto &write : writes)
        QVERIFY(QCoro::waitFor(write).isSuccess());
    QCOMPARE(box->get(QStringLiteral("T-1"))->totalPrice, 19.0);
    QCOMPARE(box->get(QStringLiteral("T-1"))->isDeleted, false);
    QCOMPARE(box->size(), 21);
    QCoro::waitFor(store.closeBox(QStringLiteral("shop")));
    BoxStore reopened(m_dir->path());
    QVERIFY(open(reopened, QStringLiteral("shop")).isSuccess());
    // The last write is also the one on file.
    QCOMPARE(reopened.box<Ticket>(QStringLiteral("shop"))->get(QStringLiteral("T-1"))->totalPrice,
             19.0);
}

void TestBoxStore::closedBoxRefusesWrites()
{
    BoxStore store(m_dir->path());
    QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
    auto *box = store.box<Ticket>(QStringLiteral("shop"));
    auto pending = box->put(QStringLiteral("T-1"), makeTicket(QStringLiteral("T-1")));
    // Close is started while the put is still pending.
    auto closing = box->close(); // lets the started write finish first
    QVERIFY(QCoro::waitFor(pending).isSuccess());
    QCoro::waitFor(closing);
    // Writes to a closed box fail with a message saying it is closed.
    const Result refused = put(box, makeTicket(QStringLiteral("T-2")));
    QVERIFY(!refused.isSuccess());
    QVERIFY(refused.message.contains(QStringLiteral("closed")));
}

void TestBoxStore::emptyWriteChangesNothing()
{
    BoxStore store(m_dir->path());
    QVERIFY(open(store, QStringLiteral("shop")).isSuccess());
    auto *box = store.box<Ticket>(QStringLiteral("shop"));
    QVERIFY(put(box, makeTicket(QStringLiteral("T-1"))).isSuccess());
    const QString file = framePath(QStringLiteral("shop"));
    const qint64 size = QFileInfo(file).size();
    const quint64 revision = box->revision();
    // A download that found nothing new stores an empty list.
    QVERIFY(QCoro::waitFor(box->putAll({})).isSuccess());
    QCOMPARE(box->revision(), revision);
    QCOMPARE(QFileInfo(file).size(), size);
    QCOMPARE(box->size(), 1);
    // Behind a write under way it still waits its turn.
    auto first = box->put(QStringLiteral("T-2"), makeTicket(QStringLiteral("T-2")));
    auto empty = box->putAll({});
    // The empty write completes only after the pending put, so T-2 is already in.
    QVERIFY(QCoro::waitFor(empty).isSuccess());
    QCOMPARE(box->size(), 2);
    QVERIFY(QCoro::waitFor(first).isSuccess());
    QCoro::waitFor(box->close());
    // Even an empty write fails once the box is closed.
    QVERIFY(!QCoro::waitFor(box->putAll({})).isSuccess());
}

void TestBoxStore::invalidNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    // Each name is empty, a parent reference, or holds a slash, a backslash or a control
    // character.
    QTest::newRow("empty") << QString();
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("slash") << QStringLiteral("uid/../../etc_tickets");
    QTest::newRow("backslash") << QStringLiteral("uid\\x_tickets");
    QTest::newRow("control") << QStringLiteral("uid\n_tickets");
}

void TestBoxStore::invalidNamesRefused()
{
    QFETCH(QString, name);
    BoxStore store(m_dir->path());
    QVERIFY(!open(store, name).isSuccess());
    // A refused name creates no file in the folder.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// Runs the test without a GUI application; the moc include is needed because Q_OBJECT is used in
// this file.
QTEST_GUILESS_MAIN(TestBoxStore)
#include "tst_box_store.moc"
