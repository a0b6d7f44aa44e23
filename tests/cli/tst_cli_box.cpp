/*
 * Runs the "box" command-line tool as a separate process through runCli and checks its exit codes,
 * what it prints, and what it leaves on disk for the dump, verify, put and compact commands. Box
 * files are built in one of two ways: through BoxStore, as the program itself writes them, or by
 * hand with BoxFrames::append, so that tests can cut, corrupt or concatenate frames. Dump prints
 * one JSON object per record on standard output and a summary on standard error. The tests then
 * parse those lines back with jsonLines and compare them to the data that went in. Across the
 * rows, exit code 0 means success, 1 a bad record or value, 2 a usage problem, 3 damage found by
 * verify and 4 a box held open by another process.
 */
#include "cli_runner.h"
#include "io/file_lock.h"
#include "store/box_frames.h"
#include "store/box_store.h"
#include "store/box_value.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Tillbook;

namespace {

// Splits the output on newlines and skips empty lines. A line that is not a JSON object becomes an
// empty object instead of being dropped, so indexes and counts stay aligned with the printed lines
// and a bad line fails a comparison rather than vanishing.
QList<QJsonObject> jsonLines(const QByteArray &out)
{
    QList<QJsonObject> lines;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        lines.append(error.error == QJsonParseError::NoError ? document.object() : QJsonObject());
    }
    return lines;
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; callers that care check existence separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written; QFile's WriteOnly truncates, so a
// reused path holds exactly the new bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Matches ticketLine1 field for field when the id is "T-1", so put and dump tests share one
// record. The default total of 7 is unitPrice 3.5 times quantity 2. dateTime is local time with
// 123 ms and dumps without a zone suffix, while updatedAt is UTC and dumps with "Z".
Ticket makeTicket(const QString &id, double totalPrice = 7.0)
{
    Ticket ticket;
    ticket.id = id;
    ticket.dateTime = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::LocalTime);
    ticket.operationType = OperationType::sell;
    ticket.items = {TicketItem {QStringLiteral("P-1"), QStringLiteral("kg"),
                                QStringLiteral("Tomatoes"), 3.5, 2.0}};
    ticket.totalPrice = totalPrice;
    ticket.userId = QStringLiteral("ali");
    ticket.totalProfit = 1.0;
    ticket.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    return ticket;
}

// The updatedAt of 5 ms checks that dump pads milliseconds, printing ".005Z".
Product makeProduct(const QString &id)
{
    Product product;
    product.id = id;
    product.title = QStringLiteral("Tomatoes");
    product.unit = UnitType::kg;
    product.buyPrice = 2.5;
    product.sellPrice = 3.5;
    product.barcode = QStringLiteral("6111000000017");
    product.dateTime = QDateTime(QDate(2024, 4, 30), QTime(8, 30), Qt::UTC);
    product.updatedAt = QDateTime(QDate(2024, 5, 2), QTime(7, 15, 0, 5), Qt::UTC);
    return product; // no stock, description or category
}

// Stores entries through the box store, as the program does.
template<typename Record>
bool storeEntries(const QString &directory, const QString &name,
                  QList<std::pair<BoxKey, Record>> entries)
{
    // Open, putAll and close each return a coroutine that is waited on synchronously. If opening
    // fails, nothing is closed and false is returned. Entries are passed in list order, so a
    // repeated key ends with its later value. Only the success of putAll decides the result.
    BoxStore store(directory);
    auto opening = store.openBox<Record>(name);
    if (!QCoro::waitFor(opening).isSuccess())
        return false;
    // box<Record>(name) is used only after openBox reported success.
    auto storing = store.box<Record>(name)->putAll(std::move(entries));
    const bool stored = QCoro::waitFor(storing).isSuccess();
    // The box is closed whatever putAll returned, so the file is released before the command-line
    // tool runs on it.
    auto closing = store.closeBox(name);
    QCoro::waitFor(closing);
    return stored;
}

// Builds a single frame in memory without the store, so tests can place, cut or corrupt frames
// byte by byte.
QByteArray valueFrame(const BoxKey &key, const BoxValue &value)
{
    QByteArray frame;
    BoxFrames::append(frame, key, [&value](ByteWriter &writer) { writeBoxValue(writer, value); });
    return frame;
}

// Two sound ticket frames, T-1 and T-2.
QByteArray soundFrames()
{
    // sound.size() is later used as the offset at which a frame appended after these two begins.
    return valueFrame(QStringLiteral("T-1"), BoxValue {makeTicket(QStringLiteral("T-1"))})
        + valueFrame(QStringLiteral("T-2"), BoxValue {makeTicket(QStringLiteral("T-2"))});
}

// A frame whose checksum is right but whose value is not: a text claiming 1000 bytes.
QByteArray undecodableFrame(const BoxKey &key)
{
    // The frame checks pass, so the failure surfaces only when the value is decoded and the reader
    // runs out of bytes ("Not enough bytes available.").
    QByteArray frame;
    BoxFrames::append(frame, key, [](ByteWriter &writer) {
        writer.u8(BoxTypeCode::text);
        writer.u32(1000);
        writer.bytes("ab");
    });
    return frame;
}

// Input lines for put, in the form dump prints back: every field, date-times to the millisecond.
QString ticketLine1()
{
    // The key "unite" is kept as the dump prints it. notes and paymentMethod are null because
    // makeTicket leaves them unset.
    return QStringLiteral(
        R"({"id":"T-1","dateTime":"2024-05-01T10:00:00.123","operationType":"sell",)"
        R"("items":[{"productId":"P-1","unite":"kg","title":"Tomatoes","unitPrice":3.5,)"
        R"("quantity":2}],"totalPrice":7,"userId":"ali","notes":null,"paymentMethod":null,)"
        R"("totalProfit":1,"updatedAt":"2024-05-01T09:00:00.000Z","isDeleted":false})");
}

QString ticketLine2()
{
    // Covers the values ticketLine1 does not: buy, an empty item list, a null userId, set notes
    // and paymentMethod, isDeleted true and 999 ms.
    return QStringLiteral(
        R"({"id":"T-2","dateTime":"2024-05-02T18:45:10.000","operationType":"buy","items":[],)"
        R"("totalPrice":0,"userId":null,"notes":"late delivery","paymentMethod":"cash",)"
        R"("totalProfit":0,"updatedAt":"2024-05-02T17:45:10.999Z","isDeleted":true})");
}

QString productLine()
{
    // Includes an empty imageUrl, a null description and fractional stock and sellPrice, so the
    // round trip in put covers each of these forms.
    return QStringLiteral(
        R"({"id":"P-7","title":"Olive oil","unit":"liter","buyPrice":40,"sellPrice":55.5,)"
        R"("barcode":"6111","imageUrl":"","stock":12.25,"description":null,"category":"Oils",)"
        R"("dateTime":"2024-03-01T08:00:00.000Z","isActive":true,"hasExpiration":false,)"
        R"("updatedAt":"2024-03-02T08:00:00.000Z"})");
}

} // namespace

// Data-driven slots pair with their _data slot through QFETCH. Slots that need an untouched
// directory make their own QTemporaryDir; the others use subdirectories or file names inside
// m_directory.
class TestCliBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void dumpPrintsLiveValuesInKeyOrder();
    void readOnlyCommands_data();
    void readOnlyCommands();
    void put_data();
    void put();
    void putTakesOnlyFiniteNumbers_data();
    void putTakesOnlyFiniteNumbers();
    void compactKeepsLiveValues();
    void putKeepsRecordsAfterDamage();
    void refusesBoxInUse_data();
    void refusesBoxInUse();

private:
    // Shared by every slot and removed when the test object is destroyed; readOnlyCommands reuses
    // one file name in it for all of its rows.
    QTemporaryDir m_directory;
};

// Each row gives the arguments, the expected exit code and the words the relevant output must
// contain. Every error row here is a usage problem and expects exit code 2.
void TestCliBox::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("mentioned");

    QTest::newRow("help") << QStringList {QStringLiteral("--help")} << 0
                          << QStringList {QStringLiteral("box")};
    QTest::newRow("box help") << QStringList {QStringLiteral("box"), QStringLiteral("--help")} << 0
                              << QStringList {QStringLiteral("dump"), QStringLiteral("verify"),
                                              QStringLiteral("put"), QStringLiteral("compact"),
                                              QStringLiteral("tillbook/boxes")};
    QTest::newRow("unknown command")
        << QStringList {QStringLiteral("box"), QStringLiteral("frobnicate")} << 2
        << QStringList {QStringLiteral("frobnicate")};
    // Lies under a directory that does not exist, so the file can never be found.
    const QString missingFile = QStringLiteral("/nonexistent/shop_tickets.tbox");
    QTest::newRow("missing file") << QStringList {QStringLiteral("box"), QStringLiteral("verify"),
                                                  missingFile}
                                  << 2 << QStringList {missingFile};
    QTest::newRow("put without a kind")
        << QStringList {QStringLiteral("box"), QStringLiteral("put"),
                        QStringLiteral("/tmp/x_tickets.tbox")}
        << 2 << QStringList {QStringLiteral("--type")};
    // The file name is given in upper case, and the message must name the lower-case form
    // shop_tickets.tbox.
    QTest::newRow("put into an upper-case name")
        << QStringList {QStringLiteral("box"), QStringLiteral("put"),
                        QStringLiteral("/tmp/Shop_Tickets.tbox"), QStringLiteral("--type"),
                        QStringLiteral("ticket")}
        << 2 << QStringList {QStringLiteral("shop_tickets.tbox")};
}

// Picks the stream by the expected exit code: rows expecting 0 are help requests and are checked
// on standard output, all others on standard error.
void TestCliBox::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, mentioned);

    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Help goes to standard output, problems to standard error.
    const QString text = QString::fromUtf8(exitCode == 0 ? run.out : run.err);
    for (const QString &word : mentioned)
        QVERIFY2(text.contains(word), qPrintable(text));
}

// Stores keys of several value types in one box, writes T-10 twice and then removes "gone", and
// checks the order, types and values that dump prints. The store writes seven value frames and
// then one deletion frame, which gives the eight frames counted in the summary.
void TestCliBox::dumpPrintsLiveValuesInKeyOrder()
{
    const QString directory = m_directory.filePath(QStringLiteral("dump"));
    // Total 1.0, later replaced by the version with total 99.0.
    const Ticket firstT10 = makeTicket(QStringLiteral("T-10"), 1.0);
    const Ticket ticket = makeTicket(QStringLiteral("T-2"));
    // One element of each scalar kind, plus an empty BoxValue that dumps as type "null".
    const BoxValue::List list = {
        {qint64(1)},
        {1.0},
        {QStringLiteral("a")},
        {},
        {OperationType::sell},
        {UnitType::box},
        {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)},
    };
    // BoxValue as the record type lets one box hold ints, tickets, products, booleans and lists,
    // with an integer key (7) next to text keys.
    QVERIFY(storeEntries<BoxValue>(
        directory, QStringLiteral("mixed"),
        {
            {quint32(7), {qint64(42)}},
            {QStringLiteral("T-2"), {ticket}},
            {QStringLiteral("P-1"), {makeProduct(QStringLiteral("P-1"))}},
            {QStringLiteral("T-10"), {firstT10}},
            {QStringLiteral("T-10"), {makeTicket(QStringLiteral("T-10"), 99.0)}},
            {QStringLiteral("gone"), {true}},
            {QStringLiteral("list"), {list}},
        }));
    {
        // Removal happens in a second open and close, after storeEntries has closed the box, so
        // the deletion is appended as its own frame.
        BoxStore store(directory);
        auto opening = store.openBox<BoxValue>(QStringLiteral("mixed"));
        QVERIFY(QCoro::waitFor(opening).isSuccess());
        auto removing
            = store.box<BoxValue>(QStringLiteral("mixed"))->remove(QStringLiteral("gone"));
        QVERIFY(QCoro::waitFor(removing).isSuccess());
        auto closing = store.closeBox(QStringLiteral("mixed"));
        QCoro::waitFor(closing);
    }

    // The box file is the box name plus ".tbox" inside the store's directory.
    const QString path = directory + QStringLiteral("/mixed.tbox");
    const CliRun run = runCli({QStringLiteral("box"), QStringLiteral("dump"), path});
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> lines = jsonLines(run.out);
    // Keys are compared as JSON values, so the integer key 7 must stay a number rather than become
    // the text "7".
    QJsonArray keys;
    QStringList types;
    for (const QJsonObject &line : lines) {
        keys.append(line.value(QStringLiteral("key")));
        types.append(line.value(QStringLiteral("type")).toString());
    }
    // Integer keys first, then texts by UTF-16 code units ("T-10" before "T-2").
    QCOMPARE(keys,
             (QJsonArray {7, QStringLiteral("P-1"), QStringLiteral("T-10"), QStringLiteral("T-2"),
                          QStringLiteral("list")}));
    QCOMPARE(
        types,
        (QStringList {QStringLiteral("int"), QStringLiteral("Product"), QStringLiteral("Ticket"),
                      QStringLiteral("Ticket"), QStringLiteral("list")}));
    QCOMPARE(lines.at(0).value(QStringLiteral("value")), QJsonValue(42));

    const QJsonObject product = lines.at(1).value(QStringLiteral("value")).toObject();
    // The product dumps all 14 fields even though makeProduct left three unset; unset stock and
    // description show as null.
    QCOMPARE(product.size(), 14);
    QVERIFY(product.value(QStringLiteral("description")).isNull());
    QVERIFY(product.value(QStringLiteral("stock")).isNull());
    QCOMPARE(product.value(QStringLiteral("unit")), QJsonValue(QStringLiteral("kg")));
    QCOMPARE(product.value(QStringLiteral("updatedAt")),
             QJsonValue(QStringLiteral("2024-05-02T07:15:00.005Z")));

    // The later write of T-10 wins.
    QCOMPARE(
        lines.at(2).value(QStringLiteral("value")).toObject().value(QStringLiteral("totalPrice")),
        QJsonValue(99));
    const QJsonObject ticketValue = lines.at(3).value(QStringLiteral("value")).toObject();
    // Eleven fields, the same set as ticketLine1.
    QCOMPARE(ticketValue.size(), 11);
    QVERIFY(ticketValue.value(QStringLiteral("notes")).isNull());
    // A local date-time prints without a zone; a UTC one prints with "Z".
    QCOMPARE(ticketValue.value(QStringLiteral("dateTime")),
             QJsonValue(QStringLiteral("2024-05-01T10:00:00.123")));
    QCOMPARE(ticketValue.value(QStringLiteral("updatedAt")),
             QJsonValue(QStringLiteral("2024-05-01T09:00:00.000Z")));
    QCOMPARE(ticketValue.value(QStringLiteral("items"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("title")),
             QJsonValue(QStringLiteral("Tomatoes")));

    // Inside a list, each element carries its own type tag, whereas top-level values put the type
    // in the line's "type".
    auto typed = [](const char *type, const QJsonValue &value) {
        return QJsonObject {{QStringLiteral("type"), QLatin1StringView(type)},
                            {QStringLiteral("value"), value}};
    };
    // The tags keep int 1 and double 1.0 apart, which the JSON numbers alone would not. The 6 ms
    // prints as ".006Z".
    QCOMPARE(lines.at(4).value(QStringLiteral("value")),
             QJsonValue(QJsonArray {
                 typed("int", 1),
                 typed("double", 1.0),
                 typed("string", QStringLiteral("a")),
                 typed("null", QJsonValue::Null),
                 typed("OperationType", QStringLiteral("sell")),
                 typed("UnitType", QStringLiteral("box")),
                 typed("datetime", QStringLiteral("2024-01-02T03:04:05.006Z")),
             }));

    // 8 frames: the first T-10 and "gone" were made obsolete, the deletion frame itself not.
    const QString summary = QString::fromUtf8(run.err);
    for (const char *expected :
         {"frames read: 8\n", "live keys: 5\n", "deleted entries: 2\n", "damaged tail: none\n"})
        QVERIFY2(summary.contains(QLatin1StringView(expected)), qPrintable(summary));
}

// Builds file contents from real frames: two sound frames; the same followed by half of a third
// frame; a frame that cannot be decoded; a frame with an unknown type code; and a corrupted frame
// between two sound ones. Each row gives the command, the bytes, the exit code and texts expected
// on standard error.
void TestCliBox::readOnlyCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("mentioned");

    const QByteArray sound = soundFrames();
    const QByteArray last
        = valueFrame(QStringLiteral("T-3"), BoxValue {makeTicket(QStringLiteral("T-3"))});
    // If the T-3 frame is N bytes, the tail is reported as N/2 bytes starting at offset
    // sound.size().
    const QByteArray cut = sound + last.left(last.size() / 2);
    const QString tail
        = QStringLiteral("%1 bytes from offset %2").arg(last.size() / 2).arg(sound.size());
    const QByteArray garbage = sound + undecodableFrame(QStringLiteral("T-3"));
    QByteArray unknownCode;
    // The frame is built first and the sound frames are then put in front of it, so it becomes the
    // third frame.
    BoxFrames::append(unknownCode, QStringLiteral("T-3"),
                      [](ByteWriter &writer) { writer.u8(99); });
    unknownCode.prepend(sound);

    const QString notEnough = QStringLiteral("Not enough bytes available.");
    const QString dump = QStringLiteral("dump");
    const QString verify = QStringLiteral("verify");
    QTest::newRow("dump sound") << dump << sound << 0
                                << QStringList {QStringLiteral("damaged tail: none")};
    // A cut tail is reported by both commands, but only verify treats it as a failure, exiting 3
    // where dump exits 0.
    QTest::newRow("dump cut") << dump << cut << 0 << QStringList {tail};
    // A value that cannot be decoded fails both commands with exit code 1, and the message names
    // the key.
    QTest::newRow("dump undecodable")
        << dump << garbage << 1 << QStringList {QStringLiteral("key \"T-3\""), notEnough};
    QTest::newRow("verify sound") << verify << sound << 0 << QStringList {};
    QTest::newRow("verify cut") << verify << cut << 3 << QStringList {tail};
    QTest::newRow("verify undecodable")
        << verify << garbage << 1 << QStringList {QStringLiteral("key \"T-3\""), notEnough};
    QTest::newRow("verify unknown type code")
        << verify << unknownCode << 1
        << QStringList {QStringLiteral("key \"T-3\""), QStringLiteral("Unknown type code 99")};
    // When a decoding error and a cut tail occur together, both are reported and exit code 1 takes
    // precedence over 3.
    QTest::newRow("verify undecodable before a cut")
        << verify << garbage + last.left(10) << 1
        << QStringList {notEnough, QStringLiteral("10 bytes from offset %1").arg(garbage.size())};

    // A damaged frame between T-1 and T-2: opening would keep both and drop only that frame.
    const QByteArray first = sound.left(sound.indexOf(
        valueFrame(QStringLiteral("T-2"), BoxValue {makeTicket(QStringLiteral("T-2"))})));
    QByteArray middle
        = valueFrame(QStringLiteral("T-9"), BoxValue {makeTicket(QStringLiteral("T-9"))});
    // Flips one bit inside the T-9 frame. Its checks then fail, and the whole frame is reported as
    // a damaged run of middle.size() bytes at offset first.size().
    middle[30] = char(middle[30] ^ 0x01);
    const QByteArray damaged = first + middle + sound.mid(first.size());
    const QString run
        = QStringLiteral("%1 bytes from offset %2").arg(middle.size()).arg(first.size());
    // Dump skips the bad frame, reads only T-1 and T-2 ("frames read: 2"), reports no damaged tail
    // because T-2 still reads, and exits 0.
    QTest::newRow("dump damaged between frames")
        << dump << damaged << 0
        << QStringList {QStringLiteral("damaged tail: none"),
                        QStringLiteral("damaged between frames: ") + run,
                        QStringLiteral("frames read: 2\n")};
    // Verify fails with exit code 3 and its message mentions ".damaged-<UTC time>", while
    // readOnlyCommands checks that no such file is actually created.
    QTest::newRow("verify damaged between frames")
        << verify << damaged << 3
        << QStringList {QStringLiteral("damaged between frames: ") + run,
                        QStringLiteral(".damaged-<UTC time>")};
    // A damaged run and a cut tail are reported together; the tail offset counts from the end of
    // the damaged content.
    QTest::newRow("verify damaged between frames and cut")
        << verify << damaged + last.left(10) << 3
        << QStringList {
               run, QStringLiteral("damaged tail: 10 bytes from offset %1").arg(damaged.size())};
}

// dump and verify read the file only: same bytes after, and no lock taken.
void TestCliBox::readOnlyCommands()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QStringList, mentioned);

    const QString path = m_directory.filePath(QStringLiteral("read_only.tbox"));
    QVERIFY(writeFile(path, content));
    const CliRun run = runCli({QStringLiteral("box"), command, path});
    QCOMPARE(run.exitCode, exitCode);
    // The file must be byte for byte as it was written.
    QCOMPARE(readFile(path), content);
    // A lock file would sit beside the box as its name plus ".lock".
    QVERIFY(!QFile::exists(m_directory.filePath(QStringLiteral("read_only.lock"))));
    // Neither command may leave a damaged copy behind.
    QCOMPARE(QDir(m_directory.path()).entryList({QStringLiteral("*.damaged-*")}), QStringList());
    const QString errors = QString::fromUtf8(run.err);
    for (const QString &text : mentioned)
        QVERIFY2(errors.contains(text), qPrintable(errors));
    // In every dump row, T-1 and T-2 read fine, so exactly those two lines come out, even when the
    // exit code is 1.
    if (command == QLatin1StringView("dump")) {
        // The sound records before the damage are printed all the same.
        const QList<QJsonObject> lines = jsonLines(run.out);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).value(QStringLiteral("key")), QJsonValue(QStringLiteral("T-2")));
    }
}

// Ticket rows run against a box already holding T-0, so their expected keys include it. Line
// numbers count blank lines, and any bad line means nothing from the input is stored.
void TestCliBox::put_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("mentioned");
    QTest::addColumn<QStringList>("keysAfter"); // empty: the file must be as it was

    const QString box = QStringLiteral("box.tbox");
    const QString ticket = QStringLiteral("ticket");
    const QString product = QStringLiteral("product");
    QTest::newRow("tickets, blank lines skipped")
        << ticket << ticketLine1() + QStringLiteral("\n\n") + ticketLine2() + QStringLiteral("\n")
        << 0 << QStringList {QStringLiteral("Stored 2 record")}
        << QStringList {QStringLiteral("T-0"), QStringLiteral("T-1"), QStringLiteral("T-2")};
    QTest::newRow("products into a new box")
        << product << productLine() << 0 << QStringList {QStringLiteral("Stored 1 record")}
        << QStringList {QStringLiteral("P-7")};
    QString missingOperation = ticketLine2();
    missingOperation.replace(QStringLiteral(R"("operationType":"buy",)"), QString());
    const QString badThirdLine = ticketLine1() + QStringLiteral("\n\n") + missingOperation;
    QTest::newRow("bad line 3") << ticket << badThirdLine << 1
                                << QStringList {QStringLiteral("line 3:"),
                                                QStringLiteral("\"operationType\""),
                                                QStringLiteral("nothing was stored")}
                                << QStringList {};
    QTest::newRow("not JSON at line 2")
        << ticket << ticketLine1() + QStringLiteral("\n{\"id\": \"T-9\",\n") + ticketLine2() << 1
        << QStringList {QStringLiteral("line 2: not valid JSON")} << QStringList {};
    QString withoutId = productLine();
    withoutId.replace(QStringLiteral(R"("id":"P-7")"), QStringLiteral(R"("id":null)"));
    QTest::newRow("product without id")
        << product << withoutId << 1
        << QStringList {QStringLiteral("line 1:"), QStringLiteral("\"id\"")} << QStringList {};
    // Two ids that are not valid text, which would be written as the same key.
    QString loneHigh = ticketLine1();
    loneHigh.replace(QStringLiteral(R"("id":"T-1")"), QStringLiteral(R"("id":"\ud800")"));
    QString loneLow = ticketLine2();
    loneLow.replace(QStringLiteral(R"("id":"T-2")"), QStringLiteral(R"("id":"T-\udc00")"));
    QTest::newRow("ids with lone surrogates")
        << ticket
        << ticketLine1() + QStringLiteral("\n") + loneHigh + QStringLiteral("\n") + loneLow << 1
        << QStringList {QStringLiteral("line 2: the \"id\" is not valid text"),
                        QStringLiteral("line 3: the \"id\" is not valid text"),
                        QStringLiteral("nothing was stored: 2 bad line(s)")}
        << QStringList {};
}

// Each row gets a fresh directory. For tickets, the box "shop_tickets" is seeded with T-0 through
// the store; for products, "shop_products" does not exist beforehand.
void TestCliBox::put()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(int, exitCode);
    QFETCH(QStringList, mentioned);
    QFETCH(QStringList, keysAfter);

    // A ticket box holding T-0 already; products go to a box that does not exist yet.
    QTemporaryDir directory;
    const bool tickets = kind == QLatin1StringView("ticket");
    const QString name = QStringLiteral("shop_") + kind + QLatin1Char('s');
    const QString path = directory.filePath(name + QStringLiteral(".tbox"));
    const Ticket firstTicket = makeTicket(QStringLiteral("T-0"));
    if (tickets)
        QVERIFY(storeEntries<Ticket>(directory.path(), name, {{firstTicket.id, firstTicket}}));
    // Existence and bytes are recorded first, because a refused put must leave both unchanged,
    // including not creating a new box.
    const bool existed = QFile::exists(path);
    const QByteArray before = readFile(path);

    const CliRun run = runCli(
        {QStringLiteral("box"), QStringLiteral("put"), path, QStringLiteral("--type"), kind},
        input.toUtf8());
    QCOMPARE(run.exitCode, exitCode);
    const QString text = QString::fromUtf8(run.out + run.err);
    for (const QString &word : mentioned)
        QVERIFY2(text.contains(word), qPrintable(text));
    if (keysAfter.isEmpty()) {
        QCOMPARE(QFile::exists(path), existed);
        QCOMPARE(readFile(path), before);
        return;
    }

    // What dump prints back is what went in, line for line.
    const CliRun dump = runCli({QStringLiteral("box"), QStringLiteral("dump"), path});
    QCOMPARE(dump.exitCode, 0);
    QHash<QString, QJsonObject> dumped;
    QStringList keys;
    for (const QJsonObject &line : jsonLines(dump.out)) {
        keys.append(line.value(QStringLiteral("key")).toString());
        dumped.insert(keys.last(), line.value(QStringLiteral("value")).toObject());
    }
    QCOMPARE(keys, keysAfter);
    for (const QString &line : input.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject given = QJsonDocument::fromJson(line.toUtf8()).object();
        // Looks up each input record by its id; T-0 is not part of the input and so is not
        // compared.
        QCOMPARE(dumped.value(given.value(QStringLiteral("id")).toString()), given);
    }
}

// For each of three numeric fields, six values are refused and the text "12.5" is accepted, 21
// rows in all. A NaN in "stored" marks a refused row.
void TestCliBox::putTakesOnlyFiniteNumbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field"); // "items.0.quantity": the first line's quantity
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("stored"); // NaN: the line is refused

    const QList<std::pair<const char *, QJsonValue>> refused = {
        {"text NaN", QStringLiteral("NaN")},
        {"text inf", QStringLiteral("inf")},
        {"true", true},
        {"list", QJsonArray {1}},
        {"object", QJsonObject {{QStringLiteral("n"), 1}}},
        {"text 12abc", QStringLiteral("12abc")},
    };
    const QList<std::pair<const char *, const char *>> fields
        = {{"ticket", "totalPrice"}, {"ticket", "items.0.quantity"}, {"product", "stock"}};
    for (const auto &[kind, field] : fields) {
        for (const auto &[name, value] : refused)
            QTest::addRow("%s %s: %s", kind, field, name)
                << QString::fromLatin1(kind) << QString::fromLatin1(field) << value << qQNaN();
        // Numbers kept as text by other writers still read.
        QTest::addRow("%s %s: text 12.5", kind, field)
            << QString::fromLatin1(kind) << QString::fromLatin1(field)
            << QJsonValue(QStringLiteral("12.5")) << 12.5;
    }
}

// Starts from a valid record, puts the row's value into the named field and sends it to put as one
// compact line. A dotted path is taken as array name, index and key, so only one-part or
// three-part paths work.
void TestCliBox::putTakesOnlyFiniteNumbers()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(double, stored);
    const bool tickets = kind == QLatin1StringView("ticket");
    QJsonObject record
        = QJsonDocument::fromJson((tickets ? ticketLine1() : productLine()).toUtf8()).object();
    const QStringList path = field.split(QLatin1Char('.'));
    if (path.size() == 1) {
        record.insert(field, value);
    } else {
        QJsonArray items = record.value(path.at(0)).toArray();
        QJsonObject line = items.at(path.at(1).toInt()).toObject();
        line.insert(path.at(2), value);
        items.replace(path.at(1).toInt(), line);
        record.insert(path.at(0), items);
    }
    const QByteArray input = QJsonDocument(record).toJson(QJsonDocument::Compact);

    QTemporaryDir directory;
    const QString box = directory.filePath(QStringLiteral("shop_%1s.tbox").arg(kind));
    const CliRun run = runCli(
        {QStringLiteral("box"), QStringLiteral("put"), box, QStringLiteral("--type"), kind}, input);
    const QString text = QString::fromUtf8(run.out + run.err);
    if (std::isnan(stored)) {
        // Refused with the line and the field named; no box is made.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(text.contains(QStringLiteral("line 1:"))
                     && text.contains(QLatin1Char('"') + path.last() + QLatin1Char('"'))
                     && text.contains(QStringLiteral("finite number")),
                 qPrintable(text));
        QVERIFY(!QFile::exists(box));
        return;
    }
    QCOMPARE(run.exitCode, 0);
    const CliRun dump = runCli({QStringLiteral("box"), QStringLiteral("dump"), box});
    QCOMPARE(dump.exitCode, 0);
    const QList<QJsonObject> lines = jsonLines(dump.out);
    QCOMPARE(lines.size(), 1);
    QJsonValue read = lines.first().value(QStringLiteral("value")).toObject().value(path.at(0));
    if (path.size() > 1)
        read = read.toArray().at(path.at(1).toInt()).toObject().value(path.at(2));
    // The text "12.5" must come back as the number 12.5, not as a string.
    QCOMPARE(read, QJsonValue(stored)); // stored as a number
}

void TestCliBox::compactKeepsLiveValues()
{
    const QString directory = m_directory.filePath(QStringLiteral("compact"));
    const QString name = QStringLiteral("shop_tickets");
    const QString path = directory + QStringLiteral("/shop_tickets.tbox");
    // Ten versions of five tickets: 45 obsolete frames, too few for the store to compact them
    // on its own.
    QList<std::pair<BoxKey, Ticket>> versions;
    // Total version × 10 + ticket, so the last version of T-1 has total 101.
    for (int version = 1; version <= 10; ++version) {
        for (int ticket = 1; ticket <= 5; ++ticket) {
            const QString id = QStringLiteral("T-%1").arg(ticket);
            versions.append({id, makeTicket(id, version * 10.0 + ticket)});
        }
    }
    QVERIFY(storeEntries<Ticket>(directory, name, versions));
    const qint64 sizeBefore = QFileInfo(path).size();
    const CliRun dumpBefore = runCli({QStringLiteral("box"), QStringLiteral("dump"), path});
    QCOMPARE(dumpBefore.exitCode, 0);
    // The dump summary counts 45 deleted entries, confirming that the store kept every obsolete
    // frame.
    QVERIFY(dumpBefore.err.contains("deleted entries: 45\n"));

    const CliRun compact = runCli({QStringLiteral("box"), QStringLiteral("compact"), path});
    QCOMPARE(compact.exitCode, 0);
    const qint64 sizeAfter = QFileInfo(path).size();
    // The file must be one tenth of its size: 5 frames are kept out of 50, which holds only
    // because every frame has the same length.
    QCOMPARE(sizeAfter * 10, sizeBefore);
    const QByteArray sizes = QByteArray::number(sizeBefore) + " bytes before, "
        + QByteArray::number(sizeAfter) + " bytes after";
    QVERIFY2(compact.out.contains(sizes), compact.out.constData());

    const CliRun dumpAfter = runCli({QStringLiteral("box"), QStringLiteral("dump"), path});
    QCOMPARE(dumpAfter.exitCode, 0);
    // Compaction must not change any printed record, only drop the obsolete frames.
    QCOMPARE(dumpAfter.out, dumpBefore.out);
    QVERIFY(dumpAfter.err.contains("deleted entries: 0\n"));
    // The first line is T-1 with the total of its last version, 10 × 10 + 1 = 101.
    QCOMPARE(jsonLines(dumpAfter.out)
                 .at(0)
                 .value(QStringLiteral("value"))
                 .toObject()
                 .value(QStringLiteral("totalPrice")),
             QJsonValue(101));
}

// Damages a stored box and checks that put still succeeds. It must keep a byte-identical copy of
// the damaged file, name the box and the copy on standard error, drop only A-1 and leave a file
// that verify accepts.
void TestCliBox::putKeepsRecordsAfterDamage()
{
    QTemporaryDir directory;
    const QString name = QStringLiteral("shop_tickets");
    const QString path = directory.filePath(name + QStringLiteral(".tbox"));
    QList<std::pair<BoxKey, Ticket>> entries;
    for (const QString &id : {QStringLiteral("A-1"), QStringLiteral("A-2"), QStringLiteral("A-3")})
        entries.append({id, makeTicket(id)});
    QVERIFY(storeEntries<Ticket>(directory.path(), name, entries));
    QByteArray damaged = readFile(path);
    damaged[40] = char(damaged[40] ^ 0x08); // in the value of A-1
    QVERIFY(writeFile(path, damaged));

    const CliRun run = runCli({QStringLiteral("box"), QStringLiteral("put"), path,
                               QStringLiteral("--type"), QStringLiteral("ticket")},
                              ticketLine1().toUtf8());
    // The damage is not fatal to put: it still stores the new record and exits 0.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("Stored 1 record"), run.out.constData());
    const QStringList copies
        = QDir(directory.path()).entryList({name + QStringLiteral(".tbox.damaged-*")});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readFile(directory.filePath(copies.constFirst())), damaged);
    QVERIFY2(run.err.contains("\"shop_tickets\" was damaged")
                 && run.err.contains(copies.constFirst().toUtf8()),
             run.err.constData());

    const CliRun dump = runCli({QStringLiteral("box"), QStringLiteral("dump"), path});
    QCOMPARE(dump.exitCode, 0);
    QStringList keys;
    for (const QJsonObject &line : jsonLines(dump.out))
        keys.append(line.value(QStringLiteral("key")).toString());
    // A-1 is gone with its damaged frame, A-2 and A-3 survive, and T-1 was added.
    QCOMPARE(keys,
             (QStringList {QStringLiteral("A-2"), QStringLiteral("A-3"), QStringLiteral("T-1")}));
    const CliRun verify = runCli({QStringLiteral("box"), QStringLiteral("verify"), path});
    // Verify exits 0, so put left the box file sound.
    QCOMPARE(verify.exitCode, 0);
}

// Each row gives the command and its extra arguments; the box path is inserted by refusesBoxInUse.
void TestCliBox::refusesBoxInUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("compact") << QStringList {QStringLiteral("compact")};
    QTest::newRow("put") << QStringList {QStringLiteral("put"), QStringLiteral("--type"),
                                         QStringLiteral("ticket")};
}

// Two frames for T-1 give compact an obsolete frame to drop, so a refused compact would show as a
// changed file.
void TestCliBox::refusesBoxInUse()
{
    QFETCH(QStringList, arguments);

    QTemporaryDir directory;
    const QString name = QStringLiteral("shop_tickets");
    const QString path = directory.filePath(QStringLiteral("shop_tickets.tbox"));
    QVERIFY(storeEntries<Ticket>(directory.path(), name,
                                 {{QStringLiteral("T-1"), makeTicket(QStringLiteral("T-1"))},
                                  {QStringLiteral("T-1"), makeTicket(QStringLiteral("T-1"))}}));
    const QByteArray before = readFile(path);

    // This process keeps the box open, as the till would.
    BoxStore store(directory.path());
    // The store stays open until the slot returns, so the box is held for the whole command-line
    // run.
    auto opening = store.openBox<Ticket>(name);
    QVERIFY(QCoro::waitFor(opening).isSuccess());

    arguments.prepend(QStringLiteral("box"));
    // Gives "box", the command, the path and then any options, e.g. box put <path> --type ticket.
    arguments.insert(2, path);
    const CliRun run = runCli(arguments, ticketLine1().toUtf8());
    // Exit code 4 means the box is in use, and the file bytes must be unchanged.
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains("in use by another program"), run.err.constData());
    QCOMPARE(readFile(path), before);
}

// The test uses no GUI. The moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestCliBox)
#include "tst_cli_box.moc"
