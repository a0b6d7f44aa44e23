/*
 * Tests the box storage format byte for byte: a CRC-32, the tagged encoding of tickets, lines and
 * products, frames that wrap a key and value with a length and checksum, the text pool that shares
 * repeated strings, and the scanners that stop at or recover past damage. Fixtures are built by
 * hand with the helpers below, so a writer change shows as a hex mismatch against bytes laid out
 * apart from it. Each value is a type byte and its payload; a record is a type byte, a field
 * count, then number-and-value pairs. Data-driven rows derive variants of one ticket by replacing
 * exact byte runs in it.
 */
#include "store/box_frames.h"
#include "store/box_value.h"
#include "store/crc32.h"

#include <QTest>

using namespace Tillbook;

namespace {

// Byte helpers for fixtures written by hand from the format's tables.
QByteArray u32(quint32 value)
{
    // Four bytes, little-endian, used for lengths, counts, integer keys and checksums.
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray f64(double value)
{
    // The eight-byte little-endian image of the double, as reals and date-times store it.
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray text(const QByteArray &utf8)
{
    // Type byte 4, a four-byte count of UTF-8 bytes, then the bytes: text("kg") is 1 + 4 + 2 = 7
    // bytes.
    return QByteArray(1, char(4)) + u32(quint32(utf8.size())) + utf8;
}

QByteArray real(double value)
{
    // Type byte 2 followed by the eight-byte double.
    return QByteArray(1, char(2)) + f64(value);
}

QByteArray boolean(bool value)
{
    // Type byte 3 and one byte, 1 for true and 0 for false.
    return QByteArray(1, char(3)) + QByteArray(1, char(value ? 1 : 0));
}

QByteArray dateTime(qint64 milliseconds, bool utc)
{
    // Type byte 18, the milliseconds since the epoch as a double, then a flag byte: 1 for UTC, 0
    // for local time.
    return QByteArray(1, char(18)) + f64(double(milliseconds)) + QByteArray(1, char(utc ? 1 : 0));
}

QByteArray null()
{
    // The lone type byte 0, written for absent optional fields.
    return QByteArray(1, char(0));
}

QByteArray field(int number, const QByteArray &value)
{
    // A one-byte field number followed by a whole value, so field numbers above 255 cannot be
    // written this way.
    return QByteArray(1, char(number)) + value;
}

QByteArray lineBytes()
{
    // Type byte 33 and a field count of 5, then product id, unit, title and two reals, in the
    // order the TicketItem in expectedTicket is filled.
    return QByteArray(1, char(33)) + QByteArray(1, char(5)) + field(0, text("P-1"))
        + field(1, text("kg")) + field(2, text("Tomatoes")) + field(3, real(3.5))
        + field(4, real(2.0));
}

// A sale of 2 kg of tomatoes, as the format lays it out, with `fieldCount` of its 11 fields.
QByteArray ticketBytes(int fieldCount = 11)
{
    // Field 2 is laid out raw as byte 0x20 then the operation byte 1. Field 3 is type byte 10, a
    // count of 1 and one line. Fields 6 and 7 are null.
    const QList<QByteArray> fields = {
        field(0, text("T-1714557600000")),
        field(1, dateTime(1714557600123, false)),
        field(2, QByteArray("\x20\x01", 2)),
        field(3, QByteArray(1, char(10)) + u32(1) + lineBytes()),
        field(4, real(7.0)),
        field(5, text("ali")),
        field(6, null()),
        field(7, null()),
        field(8, real(1.0)),
        field(9, dateTime(1714554000000, true)),
        field(10, boolean(true)),
    };
    // The count byte states how many fields follow, so a shorter fixture stays well formed and
    // only lacks the later fields.
    QByteArray bytes = QByteArray(1, char(34)) + QByteArray(1, char(fieldCount));
    for (int index = 0; index < fieldCount; ++index)
        bytes += fields.at(index);
    return bytes;
}

QByteArray frame(const QByteArray &keyAndValue)
{
    // The stored length covers the whole frame: its own 4 bytes, the key and value, and the 4-byte
    // checksum, hence +8. The checksum is taken over the length and the key and value together.
    QByteArray bytes = u32(quint32(keyAndValue.size() + 8)) + keyAndValue;
    return bytes + u32(crc32(bytes.constData(), bytes.size()));
}

QByteArray textKey(const QByteArray &utf8)
{
    // Form byte 1, a one-byte length and the UTF-8 bytes, which caps text keys at 255 bytes. An
    // integer key is form byte 0 and a u32.
    return QByteArray(1, char(1)) + QByteArray(1, char(utf8.size())) + utf8;
}

Ticket expectedTicket()
{
    // Mirrors ticketBytes: field 1 is local time and field 9 UTC, matching their flag bytes, and
    // notes, null in field 6, stays unset.
    Ticket ticket;
    ticket.id = QStringLiteral("T-1714557600000");
    ticket.dateTime = QDateTime::fromMSecsSinceEpoch(1714557600123, Qt::LocalTime);
    ticket.operationType = OperationType::sell;
    ticket.items = {TicketItem {QStringLiteral("P-1"), QStringLiteral("kg"),
                                QStringLiteral("Tomatoes"), 3.5, 2.0}};
    ticket.totalPrice = 7.0;
    ticket.userId = QStringLiteral("ali");
    ticket.totalProfit = 1.0;
    ticket.updatedAt = QDateTime::fromMSecsSinceEpoch(1714554000000, Qt::UTC);
    ticket.isDeleted = true;
    return ticket;
}

std::optional<Ticket> decodeTicket(const QByteArray &bytes, QString *error = nullptr)
{
    // Reads one ticket from the start of the bytes. When error is given, it receives the decoder's
    // message on failure.
    ByteReader reader(bytes);
    return BoxCodec<Ticket>::read(reader, error);
}

} // namespace

class TestBoxFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksum();
    void checksumAgreesWithBitwise_data();
    void checksumAgreesWithBitwise();
    void ticketBytesExact();
    void frameBytesExact();
    void productRoundTrip();
    void decodingRules_data();
    void decodingRules();
    void decodingFailures_data();
    void decodingFailures();
    void recordReadersAgreeWithGeneral_data();
    void recordReadersAgreeWithGeneral();
    void textPoolSharesRepeatedTexts();
    void textPoolKeepsTextsApart_data();
    void textPoolKeepsTextsApart();
    void scanStopsAtDamage_data();
    void scanStopsAtDamage();
    void keysOrder();
};

void TestBoxFormat::checksum()
{
    QCOMPARE(crc32("123456789", 9), 0xCBF43926u); // the standard check value
    // The empty input gives 0.
    QCOMPARE(crc32("", 0), 0u);
    const QByteArray long_(1000, 'x');
    // The third argument continues from an earlier result, so 3 bytes and then the other 997 must
    // match one pass over all 1000.
    QCOMPARE(crc32(long_.constData() + 3, 997, crc32(long_.constData(), 3)),
             crc32(long_.constData(), 1000));
}

void TestBoxFormat::checksumAgreesWithBitwise_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    // Around the lengths where the folded path starts, takes a step and leaves a tail, from an
    // aligned and an unaligned start.
    for (const int size : {1, 15, 63, 64, 65, 79, 80, 127, 128, 129, 143, 330, 1021}) {
        for (const int offset : {0, 3})
            QTest::addRow("%d bytes at %d", size, offset) << offset << size;
    }
}

void TestBoxFormat::checksumAgreesWithBitwise()
{
    QFETCH(int, offset);
    QFETCH(int, size);
    QByteArray bytes(offset + size, Qt::Uninitialized);
    // A xorshift generator with a fixed seed fills the buffer, so the bytes look random but are
    // the same on every run.
    quint32 state = 2463534242u;
    for (char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    const char *data = bytes.constData() + offset;
    // One bit at a time, straight from the polynomial.
    quint32 expected = 0xFFFFFFFFu;
    // Reflected CRC-32: each byte is folded into the low bits, and each shift that drops a set bit
    // applies 0xEDB88320. The state is inverted at the end, as crc32 returns it.
    for (int index = 0; index < size; ++index) {
        expected ^= quint8(data[index]);
        for (int bit = 0; bit < 8; ++bit)
            expected = (expected & 1) ? (expected >> 1) ^ 0xEDB88320u : expected >> 1;
    }
    QCOMPARE(crc32(data, size), ~expected);
    // Splitting at a third checks resuming mid-run: 1021 bytes split into 340 and 681, and for 1
    // byte the first part is empty.
    const int split = size / 3;
    QCOMPARE(crc32(data + split, size - split, crc32(data, split)), ~expected);
}

void TestBoxFormat::ticketBytesExact()
{
    QByteArray written;
    ByteWriter writer(written);
    writeTicketValue(writer, expectedTicket());
    // Hex strings make a mismatch print both byte runs readably.
    QCOMPARE(written.toHex(), ticketBytes().toHex());
    const auto read = decodeTicket(written);
    QVERIFY(read);
    // Decoding the written bytes must give back an equal ticket, so writer and reader agree on
    // every field.
    QCOMPARE(*read, expectedTicket());
}

void TestBoxFormat::frameBytesExact()
{
    QByteArray buffer;
    const auto length
        = BoxFrames::append(buffer, BoxKey(QStringLiteral("T-1714557600000")),
                            [](ByteWriter &writer) { writeTicketValue(writer, expectedTicket()); });
    // The text key is 1 + 1 + 15 = 17 bytes, followed by the ticket value, then wrapped with
    // length and checksum.
    const QByteArray expected = frame(textKey("T-1714557600000") + ticketBytes());
    QVERIFY(length);
    // The buffer started empty, so the reported length must equal everything appended.
    QCOMPARE(qsizetype(*length), expected.size());
    QCOMPARE(buffer.toHex(), expected.toHex());

    // An integer key and a deletion frame.
    buffer.clear();
    BoxFrames::appendDeletion(buffer, BoxKey(7u));
    // A deletion frame holds only the key: form byte 0 and u32 7, five bytes, so a 13-byte frame.
    QCOMPARE(buffer.toHex(), frame(QByteArray(1, char(0)) + u32(7)).toHex());

    // Keys longer than 255 UTF-8 bytes cannot be written.
    buffer.clear();
    // U+00E9 takes two UTF-8 bytes, so 128 of them make 256 bytes, one past what the length byte
    // holds. The call fails and appends nothing.
    QVERIFY(!BoxFrames::appendDeletion(buffer, BoxKey(QString(128, QChar(0xE9)))));
    QVERIFY(buffer.isEmpty());
}

void TestBoxFormat::productRoundTrip()
{
    Product product;
    product.id = QStringLiteral("P-1");
    product.title = QStringLiteral("\u062D\u0644\u064A\u0628 milk");
    product.unit = UnitType::liter;
    product.buyPrice = 5.25;
    product.sellPrice = 7;
    product.barcode = QStringLiteral("611");
    product.dateTime = QDateTime::fromMSecsSinceEpoch(1714557600000, Qt::UTC);
    // The 999 ms check that milliseconds are kept, not just seconds.
    product.updatedAt = QDateTime::fromMSecsSinceEpoch(1714557600999, Qt::UTC);
    // stock, description and category absent: they stay absent (not 0) in a box.
    QByteArray bytes;
    ByteWriter writer(bytes);
    writeProductValue(writer, product);
    // A product value opens with type byte 36 and a field count byte of 14.
    QCOMPARE(quint8(bytes.at(0)), quint8(36));
    QCOMPARE(quint8(bytes.at(1)), quint8(14));
    ByteReader reader(bytes);
    const auto read = BoxCodec<Product>::read(reader);
    QVERIFY(read);
    QVERIFY(!read->stock);
    QVERIFY(!read->description);
    QCOMPARE(read->title, product.title);
    QCOMPARE(read->unit, UnitType::liter);
    QCOMPARE(read->updatedAt, product.updatedAt);
    // QDateTime equality compares instants only, so the UTC spec needs its own check.
    QCOMPARE(read->updatedAt.timeSpec(), Qt::UTC);
    // The reader must consume the value exactly, leaving nothing behind.
    QVERIFY(reader.atEnd());
}

void TestBoxFormat::decodingRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Ticket>("expected");
    Ticket notDeleted = expectedTicket();
    notDeleted.isDeleted = false;
    // With ten fields, the absent field 10 leaves isDeleted false rather than failing the read.
    QTest::newRow("ten fields: written before cancelling existed") << ticketBytes(10) << notDeleted;

    Ticket buy = expectedTicket();
    buy.operationType = OperationType::buy;
    QByteArray operation7 = ticketBytes();
    // Changes the operation byte after 0x20 in field 2 from 1 to 7; decoding must still succeed
    // and give buy.
    operation7.replace(QByteArray("\x02\x20\x01", 3), QByteArray("\x02\x20\x07", 3));
    QTest::newRow("operation byte 7 reads as buy") << operation7 << buy;

    Ticket renamed = expectedTicket();
    renamed.userId = QStringLiteral("sara");
    QByteArray duplicate = ticketBytes();
    // Byte 1 is the field count: 11 plus the 2 appended fields makes 13.
    duplicate[1] = char(13);
    duplicate += field(5, text("sara")) + field(42, text("unknown field, skipped"));
    QTest::newRow("later duplicate wins, unknown number skipped") << duplicate << renamed;

    Ticket withNotes = expectedTicket();
    withNotes.notes = QStringLiteral("paid later");
    QByteArray notes = ticketBytes();
    // QByteArray::replace changes every occurrence of the run, so these fixtures rely on each run
    // matching only where meant.
    notes.replace(field(6, null()), field(6, text("paid later")));
    QTest::newRow("optional text present") << notes << withNotes;

    // A whole number stored with the integer code reads as a real.
    QByteArray integerTotal = ticketBytes();
    // Type byte 1 with an eight-byte double after it: the integer code still carries a double
    // payload here, and 7.0 must come back as the same total.
    integerTotal.replace(field(4, real(7.0)), field(4, QByteArray(1, char(1)) + f64(7.0)));
    QTest::newRow("integer code for a real field") << integerTotal << expectedTicket();
}

void TestBoxFormat::decodingRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Ticket, expected);
    QString error;
    const auto read = decodeTicket(bytes, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, expected);
}

void TestBoxFormat::decodingFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray whole = ticketBytes();
    // Dropping the last byte removes the payload of the final boolean.
    QTest::newRow("cut short") << whole.left(whole.size() - 1)
                               << QStringLiteral("Not enough bytes available.");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Not enough bytes available.");
    QByteArray noId = whole;
    // A null where the id text is needed fails with a message naming the field number.
    noId.replace(field(0, text("T-1714557600000")), field(0, null()));
    QTest::newRow("id null") << noId << QStringLiteral("Ticket field 0");
    QByteArray badDate = whole;
    badDate.replace(field(1, dateTime(1714557600123, false)), field(1, text("2024")));
    QTest::newRow("date as text") << badDate << QStringLiteral("Ticket field 1");
    // With nine fields, field 9 is missing. Unlike field 10, it is required, so the message names
    // it.
    QTest::newRow("nine fields") << ticketBytes(9) << QStringLiteral("Ticket field 9");
    QTest::newRow("unknown type code") << QByteArray(1, char(37)) << QStringLiteral("type code 37");
    // A list code whose count is 0xFFFFFFFF with no items after it must report a short read.
    QTest::newRow("huge list count") << (QByteArray(1, char(10)) + u32(0xFFFFFFFF))
                                     << QStringLiteral("Not enough bytes available.");
    // The text claims 1000 bytes, but only three follow.
    QTest::newRow("text longer than the bytes") << (QByteArray(1, char(4)) + u32(1000) + "abc")
                                                << QStringLiteral("Not enough bytes available.");
    // A well-formed value of another type gets its own message, not a short read.
    QTest::newRow("not a ticket") << text("T-1") << QStringLiteral("not a Ticket");
}

void TestBoxFormat::decodingFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!decodeTicket(bytes, &error));
    // Only part of the message is checked, so the wording around it may change.
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestBoxFormat::recordReadersAgreeWithGeneral_data()
{
    // Ticket and product bytes through the record readers (with and without a text pool) and
    // through the general reader only: the same value or the same message, and the same bytes
    // consumed, for the common shape and for everything the record readers leave to the
    // general one.
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = ticketBytes();
    // Each row is one change to the whole ticket. The second helper also raises the count byte by
    // the number of fields it adds.
    const auto replaced = [&whole](const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = whole;
        bytes.replace(from, to);
        return bytes;
    };
    const auto appended = [&whole](int extraFields, const QByteArray &fields) -> QByteArray {
        QByteArray bytes = whole;
        bytes[1] = char(11 + extraFields);
        return bytes + fields;
    };
    const QByteArray integerCode(1, char(1));
    // Two bytes after a complete ticket must be left unread, the same by both readers.
    QTest::newRow("whole, trailing bytes left") << whole + QByteArray("\x00\x07", 2);
    QTest::newRow("ten fields") << ticketBytes(10);
    QTest::newRow("nine fields") << ticketBytes(9);
    QTest::newRow("cut short") << whole.left(whole.size() - 1);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("isDeleted null") << replaced(field(10, boolean(true)), field(10, null()));
    QTest::newRow("isDeleted as a number")
        << replaced(field(10, boolean(true)), field(10, real(1)));
    QTest::newRow("integer code, fraction dropped")
        << replaced(field(4, real(7.0)), field(4, integerCode + f64(7.75)));
    // 1e19 exceeds the largest qint64, about 9.22e18, so an integer-coded field cannot hold it.
    QTest::newRow("integer code, out of range")
        << replaced(field(4, real(7.0)), field(4, integerCode + f64(1e19)));
    QTest::newRow("date out of range")
        << replaced(field(9, dateTime(1714554000000, true)), field(9, dateTime(9e15, true)));
    QTest::newRow("later duplicate of the wrong type") << appended(1, field(0, real(3)));
    QTest::newRow("wrong type, then a right duplicate")
        << appended(1, field(0, text("T-2")))
               .replace(field(0, text("T-1714557600000")), field(0, real(3)));
    QTest::newRow("lines given twice")
        << appended(1, field(3, QByteArray(1, char(10)) + u32(2) + lineBytes() + lineBytes()));
    QTest::newRow("unknown field holding a product")
        << appended(1, field(20, QByteArray("\x24\x01", 2) + field(1, text("x"))));
    QTest::newRow("a line that is not a line")
        << replaced(QByteArray(1, char(10)) + u32(1) + lineBytes(),
                    QByteArray(1, char(10)) + u32(1) + text("P-1"));
    QTest::newRow("line missing its quantity")
        << replaced(field(4, real(2.0)), QByteArray())
               .replace(QByteArray("\x21\x05", 2), QByteArray("\x21\x04", 2));
    QTest::newRow("line count past the bytes")
        << replaced(QByteArray(1, char(10)) + u32(1), QByteArray(1, char(10)) + u32(100000));
    QTest::newRow("operation byte 7")
        << replaced(QByteArray("\x02\x20\x01", 3), QByteArray("\x02\x20\x07", 3));
    QByteArray tenLines = QByteArray(1, char(10)) + u32(10);
    for (int line = 0; line < 10; ++line) {
        // Lines 0 and 9 alike, the others apart: the lines are read eight at a time.
        const QByteArray product = "P-" + QByteArray::number(line % 9);
        tenLines += QByteArray(1, char(33)) + QByteArray(1, char(5)) + field(0, text(product))
            + field(1, text(line % 2 ? "kg" : "piece")) + field(2, text("Title " + product))
            + field(3, real(line)) + field(4, real(1.5));
    }
    QTest::newRow("ten lines") << replaced(QByteArray(1, char(10)) + u32(1) + lineBytes(),
                                           tenLines);
    QTest::newRow("a text, not a ticket") << text("T-1");
    // Forty bytes of 10: a list code whose count comes from the next four bytes, 0x0A0A0A0A =
    // 168430090, far past the 35 bytes left.
    QTest::newRow("list count past the bytes") << QByteArray(40, char(10));

    Product product;
    product.id = QStringLiteral("P-1");
    product.title = QStringLiteral("milk");
    product.stock = 4.5;
    product.category = QStringLiteral("dairy");
    // dateTime is local and updatedAt is UTC, so both time specs go through the readers.
    product.dateTime = QDateTime::fromMSecsSinceEpoch(1714557600000, Qt::LocalTime);
    product.updatedAt = QDateTime::fromMSecsSinceEpoch(1714557600999, Qt::UTC);
    QByteArray productBytes;
    ByteWriter writer(productBytes);
    writeProductValue(writer, product);
    QTest::newRow("product") << productBytes;
    QByteArray unknownUnit = productBytes;
    // Replaces the unit byte 2 in field 2 with 9, past the known units.
    unknownUnit.replace(QByteArray("\x02\x23\x02", 3), QByteArray("\x02\x23\x09", 3));
    QTest::newRow("product, unit byte out of range") << unknownUnit;
    // Removing two bytes cuts into the final field.
    QTest::newRow("product, cut short") << productBytes.left(productBytes.size() - 2);
}

void TestBoxFormat::recordReadersAgreeWithGeneral()
{
    QFETCH(QByteArray, bytes);
    // Runs the record reader with no pool and then with a pool, each against a fresh general read.
    // It requires the same outcome, error text, bytes left and failure flag.
    const auto compare = [&bytes](auto readRecord, auto readGeneral) {
        BoxTextPool pool;
        for (BoxTextPool *usedPool : {static_cast<BoxTextPool *>(nullptr), &pool}) {
            ByteReader recordReader(bytes);
            ByteReader generalReader(bytes);
            QString recordError;
            QString generalError;
            const auto record = readRecord(recordReader, &recordError, usedPool);
            const auto general = readGeneral(generalReader, &generalError);
            QCOMPARE(record.has_value(), general.has_value());
            if (record)
                QCOMPARE(*record, *general);
            QCOMPARE(recordError, generalError);
            QCOMPARE(recordReader.remaining(), generalReader.remaining());
            QCOMPARE(recordReader.failed(), generalReader.failed());
        }
    };
    // Both reader pairs see every row, so ticket bytes through the product readers must fail
    // alike, and product bytes through the ticket readers.
    compare(readTicketValue, readGeneralTicketValue);
    compare(readProductValue, readGeneralProductValue);
    // Only rows that begin with the product type byte 36 get the field-by-field check.
    if (bytes.startsWith(char(36))) {
        // Products compare by id only: check every field of the product read.
        ByteReader reader(bytes);
        ByteReader generalReader(bytes);
        const auto record = readProductValue(reader, nullptr);
        const auto general = readGeneralProductValue(generalReader, nullptr);
        QCOMPARE(record.has_value(), general.has_value());
        if (record) {
            QCOMPARE(record->title, general->title);
            QCOMPARE(record->unit, general->unit);
            QCOMPARE(record->stock, general->stock);
            QCOMPARE(record->category, general->category);
            QCOMPARE(record->description, general->description);
            QCOMPARE(record->dateTime, general->dateTime);
            QCOMPARE(record->dateTime.timeSpec(), general->dateTime.timeSpec());
            QCOMPARE(record->updatedAt.timeSpec(), general->updatedAt.timeSpec());
            QCOMPARE(record->isActive, general->isActive);
        }
    }
}

void TestBoxFormat::textPoolSharesRepeatedTexts()
{
    BoxTextPool pool;
    QByteArray bytes = ticketBytes(11);
    const auto first = [&] {
        ByteReader reader(bytes);
        return readTicketValue(reader, nullptr, &pool);
    }();
    const auto second = [&] {
        ByteReader reader(bytes);
        return readTicketValue(reader, nullptr, &pool);
    }();
    QVERIFY(first && second);
    QCOMPARE(*first, expectedTicket());
    const TicketItem &line = first->items.constFirst();
    // Equal constData pointers show that the two reads share one string's storage rather than
    // holding equal copies.
    QCOMPARE(line.title.constData(), second->items.constFirst().title.constData());
    QCOMPARE(line.productId.constData(), second->items.constFirst().productId.constData());
    // Different bytes get their own text; many texts make the pool grow without mixing them.
    QStringList texts;
    // 500 distinct texts make the pool grow. Each must come back equal to its own text and with
    // the storage handed out the first time.
    for (int index = 0; index < 500; ++index)
        texts.append(pool.text(QByteArray(QByteArray("P-") + QByteArray::number(index))));
    for (int index = 0; index < 500; ++index) {
        const QString again = pool.text(QByteArray(QByteArray("P-") + QByteArray::number(index)));
        QCOMPARE(again, QStringLiteral("P-%1").arg(index));
        QCOMPARE(again.constData(), texts.at(index).constData());
    }
    // Non-ASCII bytes are decoded as UTF-8, two bytes per letter here.
    QCOMPARE(pool.text(QByteArray("\xd8\xad\xd9\x84", 4)), QStringLiteral("\u062D\u0644"));

    // An id equal to the frame's key shares the key's text; another id is read as it is.
    for (const QString &key : {QStringLiteral("T-1714557600000"), QStringLiteral("T-1714557600001"),
                               QStringLiteral("T-171455760000")}) {
        // setKey hands the pool the frame's key, and only an exact match shares its storage: one
        // id differs in its last digit, and one is a prefix, a character shorter.
        pool.setKey(&key);
        ByteReader reader(bytes);
        const auto read = readTicketValue(reader, nullptr, &pool);
        QVERIFY(read);
        QCOMPARE(read->id, expectedTicket().id);
        QCOMPARE(read->id.constData() == key.constData(), key == expectedTicket().id);
    }
}

void TestBoxFormat::textPoolKeepsTextsApart_data()
{
    // Texts that a pool mixing them up would confuse: each row goes into one pool.
    QTest::addColumn<QByteArrayList>("texts");
    // The two adjacent literals join into a single entry.
    QTest::newRow("same length, ASCII or not") << QByteArrayList {"caf\xc3\xa9", "cafe1", "cafeX",
                                                                  "\xc3\xa9"
                                                                  "cafe"};
    QTest::newRow("differ after the first eight bytes")
        << QByteArrayList {"Tomatoes 1kg", "Tomatoes 2kg", "Tomatoes 1kh", "Tomatoes"};
    QTest::newRow("empty and zero bytes")
        << QByteArrayList {"", QByteArray(1, '\0'), QByteArray(2, '\0'), QByteArray(9, '\0')};
    // QString::fromUtf8 turns the lone bytes 0xFF and 0xFE into the same replacement character.
    // The pool must still give each entry its own decoding.
    QTest::newRow("not UTF-8") << QByteArrayList {"\xff", "\xfe", "\xc3", "a\xff", "\xd8\xad"};
    QTest::newRow("too long to be pooled")
        << QByteArrayList {QByteArray(BoxTextPool::maximumLength, 'a'),
                           QByteArray(BoxTextPool::maximumLength + 1, 'a')};
    QByteArrayList many;
    // 3000 rounds add 6000 texts, half of them with a two-byte non-ASCII prefix.
    for (int index = 0; index < 3000; ++index)
        many << QByteArray("P-") + QByteArray::number(index)
             << QByteArray("\xd8\xad-") + QByteArray::number(index);
    QTest::newRow("many, ASCII and not: the table grows") << many;
}

void TestBoxFormat::textPoolKeepsTextsApart()
{
    QFETCH(QByteArrayList, texts);
    BoxTextPool pool;
    QStringList first;
    for (const QByteArray &bytes : texts)
        first.append(pool.text(bytes));
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const QByteArray &bytes = texts.at(index);
        const QString again = pool.text(bytes);
        QCOMPARE(first.at(index), QString::fromUtf8(bytes));
        QCOMPARE(again, QString::fromUtf8(bytes));
        if (bytes.size() <= BoxTextPool::maximumLength)
            QCOMPARE(again.constData(), first.at(index).constData());
    }
    // Looked up all at once, in a pool of their own and in the same pool.
    const std::vector<QByteArrayView> views(texts.cbegin(), texts.cend());
    for (const bool samePool : {false, true}) {
        BoxTextPool otherPool;
        BoxTextPool &used = samePool ? pool : otherPool;
        std::vector<QString> together(views.size());
        // texts fills the parallel output array from the views. A fresh pool must give the same
        // strings, and the filled pool must give the very strings handed out before.
        used.texts(views.data(), together.data(), qsizetype(views.size()));
        for (qsizetype index = 0; index < texts.size(); ++index) {
            QCOMPARE(together[std::size_t(index)], QString::fromUtf8(texts.at(index)));
            if (samePool && texts.at(index).size() <= BoxTextPool::maximumLength)
                QCOMPARE(together[std::size_t(index)].constData(), first.at(index).constData());
        }
    }
}

void TestBoxFormat::scanStopsAtDamage_data()
{
    // What a plain scan reads, and what a recovering one reads and skips.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("soundFrames");
    QTest::addColumn<int>("recoveredFrames");
    QTest::addColumn<QList<qint64>>("skipped"); // offset and length of each skipped run
    const QByteArray first = frame(textKey("T-1") + ticketBytes());
    const QByteArray second = frame(textKey("T-2") + ticketBytes());
    const QByteArray third = frame(textKey("T-3") + ticketBytes());
    // Skipped runs are listed as offset and length, and in these rows the damage begins right
    // after the first frame.
    const qint64 afterFirst = first.size();
    const QList<qint64> none;
    QTest::newRow("whole") << first + second + third << 3 << 3 << none;
    // Cutting three bytes tears the last frame. Both scans stop after two frames, and the torn
    // tail is not listed as skipped.
    QTest::newRow("last frame cut")
        << first + second + third.left(third.size() - 3) << 2 << 2 << none;
    QByteArray flipped = first + second + third;
    // Flipping bit 0x40 twenty bytes into the second frame breaks its checksum. The plain scan
    // stops there; the recovering one skips that whole frame and reads the third.
    flipped[first.size() + 20] = char(flipped[first.size() + 20] ^ 0x40);
    QTest::newRow("byte flipped in the second frame")
        << flipped << 1 << 2 << QList<qint64> {afterFirst, second.size()};
    QTest::newRow("three stray bytes") << first + QByteArray("\x01\x02\x03", 3) << 1 << 1 << none;
    QTest::newRow("three stray bytes between frames") << first + QByteArray("\x01\x02\x03", 3)
            + second << 1 << 2 << QList<qint64> {afterFirst, 3};
    // A length of 7 cannot even cover the 8 bytes taken by its own length and checksum.
    QTest::newRow("length below 8") << first + u32(7) + QByteArray(8, 0) << 1 << 1 << none;
    // The frame claims 1000 bytes, far more than remain.
    QTest::newRow("length past the end") << first + u32(1000) + QByteArray(20, 0) << 1 << 1 << none;
    // Frames whose checksum matches but whose key cannot be read.
    const QByteArray integerKeyed = frame(QByteArray(1, char(0)) + u32(7) + ticketBytes());
    // Frames with integer keys are read by both scans, giving 3 frames.
    QTest::newRow("integer key") << first + integerKeyed + second << 3 << 3 << none;
    // Form byte 2 is neither the integer form 0 nor the text form 1.
    const QByteArray unknownForm = frame(QByteArray("\x02\x01T", 3));
    QTest::newRow("unknown key form")
        << first + unknownForm + second << 1 << 2 << QList<qint64> {afterFirst, unknownForm.size()};
    // Form byte 0 followed by only three bytes, one short of the u32.
    const QByteArray shortKey = frame(QByteArray(4, char(0)));
    QTest::newRow("integer key cut short")
        << first + shortKey + second << 1 << 2 << QList<qint64> {afterFirst, shortKey.size()};
    // The text key claims 5 bytes, but only 3 remain in the frame.
    const QByteArray longKey = frame(QByteArray("\x01\x05T-1", 5));
    QTest::newRow("text key longer than its frame")
        << first + longKey + second << 1 << 2 << QList<qint64> {afterFirst, longKey.size()};
    // After damage, a frame whose checksum and key are right but whose value is not a ticket
    // is not where reading starts again.
    const QByteArray notTicket = frame(textKey("T-9") + text("T-9"));
    // The recovering scan checks candidates with readTicket, so the non-ticket frame after the
    // damage falls into the skipped run: 5 plus its size.
    QTest::newRow("unreadable value after damage") << first + QByteArray(5, char(0xEE)) + notTicket
            + second << 1 << 2 << QList<qint64> {afterFirst, 5 + notTicket.size()};
    QTest::newRow("damage, then a torn tail") << first + QByteArray(5, char(0xEE)) + second
            + third.left(9) << 1 << 2 << QList<qint64> {afterFirst, 5};
}

void TestBoxFormat::scanStopsAtDamage()
{
    QFETCH(QByteArray, file);
    QFETCH(int, soundFrames);
    QFETCH(int, recoveredFrames);
    QFETCH(QList<qint64>, skipped);
    qint64 expectedEnd = 0;
    bool contiguous = true;
    const auto readTicket = [](QByteArrayView value) {
        ByteReader reader(value);
        return BoxCodec<Ticket>::read(reader).has_value();
    };
    // The plain scan's frames must run back to back from offset 0, and its valid end must be where
    // the last one ends.
    const auto scan = BoxFrames::scan(file, [&](const BoxFrames::Frame &frame) {
        contiguous = contiguous && frame.offset == expectedEnd;
        expectedEnd += frame.length;
        return readTicket(frame.value);
    });
    QVERIFY(contiguous);
    QCOMPARE(scan.frameCount, soundFrames);
    QCOMPARE(scan.validEnd, expectedEnd);
    QVERIFY(!scan.stoppedByCaller);
    // Even when it stops at damage, the plain scan reports no skipped runs.
    QVERIFY(scan.skipped.empty());

    // Frames follow each other, but for the runs skipped.
    QList<qint64> runs;
    expectedEnd = 0;
    int ticketsRead = 0;
    const auto recovered = BoxFrames::scanRecovering(
        file,
        [&](const BoxFrames::RawFrame &frame) {
            // A gap between the last frame's end and this frame's offset is a skipped run.
            // Recording it here lets the test check the scanner's own list.
            if (frame.offset != expectedEnd) {
                runs << expectedEnd << frame.offset - expectedEnd;
                expectedEnd = frame.offset;
            }
            expectedEnd += frame.length;
            ticketsRead += readTicket(frame.value);
            return true;
        },
        readTicket);
    QCOMPARE(recovered.frameCount, recoveredFrames);
    // Every frame handed over decodes as a ticket, so the count read equals the frame count.
    QCOMPARE(ticketsRead, recoveredFrames);
    QCOMPARE(runs, skipped);
    QList<qint64> reported;
    for (const BoxFrames::Range &run : recovered.skipped)
        reported << run.offset << run.length;
    QCOMPARE(reported, skipped);
    QCOMPARE(recovered.validEnd, expectedEnd);
}

void TestBoxFormat::keysOrder()
{
    // Integer keys first, then texts by UTF-16 code units (upper case before lower case).
    QList<BoxKey> keys = {BoxKey(QStringLiteral("b")),
                          BoxKey(QStringLiteral("B")),
                          BoxKey(10u),
                          BoxKey(QStringLiteral("T-10")),
                          BoxKey(2u),
                          BoxKey(QStringLiteral("T-9")),
                          BoxKey(QString(QChar(0xE9)))};
    // Integer keys compare by number, 2 before 10. Texts compare by code unit, so T-10 precedes
    // T-9 because '1' (0x31) is below '9' (0x39), and B (0x42) < T (0x54) < b (0x62) < é (0xE9).
    std::sort(keys.begin(), keys.end());
    QStringList shown;
    for (const BoxKey &key : keys)
        shown.append(key.toString());
    QCOMPARE(shown,
             QStringList({QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("B"),
                          QStringLiteral("T-10"), QStringLiteral("T-9"), QStringLiteral("b"),
                          QString(QChar(0xE9))}));
}

QTEST_GUILESS_MAIN(TestBoxFormat)
#include "tst_box_format.moc"
