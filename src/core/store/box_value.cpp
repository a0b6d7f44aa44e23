/*
 * Encodes and decodes the tagged binary values that boxes store. Each value starts with a type
 * code byte; records (tickets, ticket lines, products and the two enumerations) take codes from
 * firstRecord up and carry a field count and numbered fields. Reading has two paths. DirectReader
 * decodes the common shape straight into the structs and shares repeated texts through
 * BoxTextPool; on any surprise, readRecord falls back to ValueReader, which builds a general
 * BoxValue tree with depth limits and messages, and FieldReader then turns its fields into a
 * struct. The writers emit the same layout through FieldWriter.
 */
#include "box_value.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

namespace Tillbook {

namespace {

// value() fails once depth goes above this. Each list element and each record field is read one
// level deeper, so damaged input cannot drive the recursion without limit.
constexpr int maximumDepth = 32;
// Date-times a QDateTime and the format's 64-bit real both hold: ±100,000,000 days.
constexpr double maximumMilliseconds = 8.64e15;

// Shared by every truncation check and by the list count check, so a short file gives the same
// message whichever read runs out first.
const QString notEnoughBytes = QStringLiteral("Not enough bytes available.");

// The general reader. It reads through the caller's ByteReader by reference, so its progress shows
// there, and it keeps only the first message written to `error`.
class ValueReader
{
public:
    ValueReader(ByteReader &reader, QString *error)
        : m_reader(reader)
        , m_error(error)
    { }

    std::optional<BoxValue> value(int depth = 0);
    // Keeps the first message only, so the root cause survives the failures that follow. It also
    // fails the byte reader, which is what checkBytes and the builders test.
    bool fail(const QString &message)
    {
        if (m_error && m_error->isEmpty())
            *m_error = message;
        m_reader.fail();
        return false;
    }
    // True while the byte reader has not failed. A read past the end is seen only afterwards and
    // is reported as notEnoughBytes, unless an earlier message is already set.
    bool checkBytes() { return !m_reader.failed() || fail(notEnoughBytes); }

    template<std::size_t Count>
    bool fields(std::array<std::optional<BoxValue>, Count> &fields, int depth);

    ByteReader &reader() { return m_reader; }

private:
    std::optional<BoxValue> record(quint8 typeId, int depth);

    ByteReader &m_reader;
    QString *m_error;
};

// Builds a record from its numbered fields, remembering the first problem.
class FieldReader
{
public:
    // `record` names the record in messages and must outlive the reader; the string literals
    // passed in do.
    FieldReader(const char *record, ValueReader &values)
        : m_record(record)
        , m_values(values)
    { }

    // Returns the field's value when it holds a T. Otherwise it fails with, for example, "Ticket
    // field 3 must be a list" and returns null.
    template<typename T>
    const T *present(const std::optional<BoxValue> &field, int number, const char *kind)
    {
        if (field) {
            if (const T *value = field->get<T>())
                return value;
        }
        m_values.fail(QStringLiteral("%1 field %2 must be %3")
                          .arg(QLatin1StringView(m_record))
                          .arg(number)
                          .arg(QLatin1StringView(kind)));
        return nullptr;
    }

    // After a failure it returns an empty text. The builders test failed() at the end, so such a
    // value never leaves them.
    QString text(const std::optional<BoxValue> &field, int number)
    {
        const QString *value = present<QString>(field, number, "a text");
        return value ? *value : QString();
    }
    // A missing or null field is a valid absence here, not an error; anything else must be a text.
    std::optional<QString> optionalText(const std::optional<BoxValue> &field, int number)
    {
        if (!field || field->isNull())
            return std::nullopt;
        return text(field, number);
    }
    double real(const std::optional<BoxValue> &field, int number)
    {
        // A whole number may have been stored with the integer code.
        if (field) {
            if (const qint64 *integer = field->get<qint64>())
                return double(*integer);
        }
        const double *value = present<double>(field, number, "a number");
        return value ? *value : 0.0;
    }
    std::optional<double> optionalReal(const std::optional<BoxValue> &field, int number)
    {
        if (!field || field->isNull())
            return std::nullopt;
        return real(field, number);
    }
    // A missing or non-boolean field fails and reads as false.
    bool boolean(const std::optional<BoxValue> &field, int number)
    {
        const bool *value = present<bool>(field, number, "true or false");
        return value && *value;
    }
    QDateTime dateTime(const std::optional<BoxValue> &field, int number)
    {
        const QDateTime *value = present<QDateTime>(field, number, "a date-time");
        return value ? *value : QDateTime();
    }
    // The field must already hold Enum, which the record switch makes from a dedicated type code;
    // a plain integer does not qualify.
    template<typename Enum>
    Enum enumeration(const std::optional<BoxValue> &field, int number)
    {
        const Enum *value = present<Enum>(field, number, "an enumeration value");
        return value ? *value : Enum {};
    }

private:
    const char *m_record;
    ValueReader &m_values;
};

template<std::size_t Count>
bool ValueReader::fields(std::array<std::optional<BoxValue>, Count> &fields, int depth)
{
    // The field count is one byte, so a record holds at most 255 field entries. The loop also
    // stops as soon as the byte reader fails.
    const quint8 count = m_reader.u8();
    for (int index = 0; index < count && !m_reader.failed(); ++index) {
        const quint8 number = m_reader.u8();
        // A field's value is one level deeper than its record, which counts towards maximumDepth.
        auto field = value(depth + 1);
        if (!field)
            return false;
        // A later field of the same number wins; numbers the record does not know are skipped.
        if (number < Count)
            fields[number] = std::move(*field);
    }
    return checkBytes();
}

// Reads the five fields of a ticket line; all five are required.
std::optional<TicketItem> buildTicketItem(ValueReader &values, int depth)
{
    std::array<std::optional<BoxValue>, 5> fields;
    if (!values.fields(fields, depth))
        return std::nullopt;
    FieldReader read("TicketItem", values);
    TicketItem item;
    item.productId = read.text(fields[0], 0);
    item.unite = read.text(fields[1], 1);
    item.title = read.text(fields[2], 2);
    item.unitPrice = read.real(fields[3], 3);
    item.quantity = read.real(fields[4], 4);
    // One check after all fields: whichever of them failed first has already left its message.
    if (values.reader().failed())
        return std::nullopt;
    return item;
}

std::optional<Ticket> buildTicket(ValueReader &values, int depth)
{
    // Fields 0 to 10. The array size is also the cut-off above which fields() drops field numbers.
    std::array<std::optional<BoxValue>, 11> fields;
    if (!values.fields(fields, depth))
        return std::nullopt;
    FieldReader read("Ticket", values);
    Ticket ticket;
    ticket.id = read.text(fields[0], 0);
    ticket.dateTime = read.dateTime(fields[1], 1);
    ticket.operationType = read.enumeration<OperationType>(fields[2], 2);
    // Each list element must already have decoded as a TicketItem record. The first element that
    // did not ends the loop, and failed() below then rejects the ticket.
    if (const BoxValue::List *lines = read.present<BoxValue::List>(fields[3], 3, "a list")) {
        ticket.items.reserve(qsizetype(lines->size()));
        for (const BoxValue &line : *lines) {
            const TicketItem *item = line.get<TicketItem>();
            if (!item) {
                values.fail(QStringLiteral("Ticket field 3 must hold ticket lines only"));
                break;
            }
            ticket.items.append(*item);
        }
    }
    ticket.totalPrice = read.real(fields[4], 4);
    ticket.userId = read.optionalText(fields[5], 5);
    ticket.notes = read.optionalText(fields[6], 6);
    ticket.paymentMethod = read.optionalText(fields[7], 7);
    ticket.totalProfit = read.real(fields[8], 8);
    ticket.updatedAt = read.dateTime(fields[9], 9);
    // Tickets written before cancelling existed have no field 10.
    ticket.isDeleted = fields[10] && !fields[10]->isNull() ? read.boolean(fields[10], 10) : false;
    if (values.reader().failed())
        return std::nullopt;
    return ticket;
}

std::optional<Product> buildProduct(ValueReader &values, int depth)
{
    // Fields 0, 7, 8 and 9 may be missing or null; every other field is required.
    std::array<std::optional<BoxValue>, 14> fields;
    if (!values.fields(fields, depth))
        return std::nullopt;
    FieldReader read("Product", values);
    Product product;
    product.id = read.optionalText(fields[0], 0);
    product.title = read.text(fields[1], 1);
    product.unit = read.enumeration<UnitType>(fields[2], 2);
    product.buyPrice = read.real(fields[3], 3);
    product.sellPrice = read.real(fields[4], 4);
    product.barcode = read.text(fields[5], 5);
    product.imageUrl = read.text(fields[6], 6);
    product.stock = read.optionalReal(fields[7], 7);
    product.description = read.optionalText(fields[8], 8);
    product.category = read.optionalText(fields[9], 9);
    product.dateTime = read.dateTime(fields[10], 10);
    product.isActive = read.boolean(fields[11], 11);
    product.hasExpiration = read.boolean(fields[12], 12);
    product.updatedAt = read.dateTime(fields[13], 13);
    if (values.reader().failed())
        return std::nullopt;
    return product;
}

// `typeId` is the code less firstRecord. A value that is no BoxTypeId falls out of the switch to
// the error below.
std::optional<BoxValue> ValueReader::record(quint8 typeId, int depth)
{
    switch (BoxTypeId(typeId)) {
    case BoxTypeId::OperationType: {
        const quint8 byte = m_reader.u8();
        if (!checkBytes())
            return std::nullopt;
        // Byte 1 reads as sell; every other byte reads as buy, matching writeOperationType.
        return BoxValue {byte == 1 ? OperationType::sell : OperationType::buy};
    }
    case BoxTypeId::UnitType: {
        const quint8 byte = m_reader.u8();
        if (!checkBytes())
            return std::nullopt;
        // Bytes outside the known units read as the first one.
        return BoxValue {byte < enumCount<UnitType>() ? UnitType(byte) : UnitType::kg};
    }
    case BoxTypeId::TicketItem:
        if (auto item = buildTicketItem(*this, depth))
            return BoxValue {std::move(*item)};
        return std::nullopt;
    case BoxTypeId::Ticket:
        if (auto ticket = buildTicket(*this, depth))
            return BoxValue {std::move(*ticket)};
        return std::nullopt;
    case BoxTypeId::Product:
        if (auto product = buildProduct(*this, depth))
            return BoxValue {std::move(*product)};
        return std::nullopt;
    }
    // Adds firstRecord back, so the message shows the code byte as it appears in the file.
    fail(QStringLiteral("Unknown type code %1").arg(int(typeId) + BoxTypeCode::firstRecord));
    return std::nullopt;
}

std::optional<BoxValue> ValueReader::value(int depth)
{
    // Checked before any byte is read, so a too-deep value consumes nothing.
    if (depth > maximumDepth) {
        fail(QStringLiteral("Values nested too deeply"));
        return std::nullopt;
    }
    const quint8 code = m_reader.u8();
    if (!checkBytes())
        return std::nullopt;
    switch (code) {
    case BoxTypeCode::null:
        return BoxValue {};
    // Integers are stored as 64-bit reals, the same as in writeBoxValue.
    case BoxTypeCode::integer: {
        const double number = m_reader.f64();
        if (!checkBytes())
            return std::nullopt;
        // Converting a non-finite or out-of-range double to qint64 is undefined in C++, so such
        // numbers are refused first. 9.2e18 lies just below 2^63, which is about 9.22e18.
        if (!std::isfinite(number) || std::fabs(number) > 9.2e18) {
            fail(QStringLiteral("An integer value is out of range"));
            return std::nullopt;
        }
        return BoxValue {qint64(number)};
    }
    case BoxTypeCode::real: {
        const double number = m_reader.f64();
        if (!checkBytes())
            return std::nullopt;
        return BoxValue {number};
    }
    case BoxTypeCode::boolean: {
        const quint8 byte = m_reader.u8();
        if (!checkBytes())
            return std::nullopt;
        return BoxValue {byte != 0};
    }
    case BoxTypeCode::text: {
        // A length beyond the bytes that remain fails the reader, and checkBytes reports it.
        const quint32 length = m_reader.u32();
        const QByteArrayView bytes = m_reader.bytes(length);
        if (!checkBytes())
            return std::nullopt;
        return BoxValue {QString::fromUtf8(bytes)};
    }
    case BoxTypeCode::list: {
        // For example, a count of 11 with 10 bytes left fails at once instead of after ten
        // elements.
        const quint32 count = m_reader.u32();
        // Every element takes at least its type code: a count beyond the bytes left is damage.
        if (!checkBytes() || count > quint64(m_reader.remaining())) {
            fail(notEnoughBytes);
            return std::nullopt;
        }
        BoxValue::List list;
        // Reserve only a little: the count comes from the file and each element is large.
        list.reserve(std::min<quint32>(count, 1024));
        for (quint32 index = 0; index < count; ++index) {
            auto element = value(depth + 1);
            if (!element)
                return std::nullopt;
            list.push_back(std::move(*element));
        }
        return BoxValue {std::move(list)};
    }
    // 8 bytes of milliseconds, then a flag byte: 1 means UTC, and any other byte means local time.
    case BoxTypeCode::dateTime: {
        const double milliseconds = m_reader.f64();
        const quint8 utc = m_reader.u8();
        if (!checkBytes())
            return std::nullopt;
        // Checked before the cast, for the same reason as the integer range check.
        if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > maximumMilliseconds) {
            fail(QStringLiteral("A date-time is out of range"));
            return std::nullopt;
        }
        return BoxValue {QDateTime::fromMSecsSinceEpoch(qint64(milliseconds),
                                                        utc == 1 ? Qt::UTC : Qt::LocalTime)};
    }
    default:
        // Codes at or above firstRecord are records; anything else below it is unknown.
        if (code >= BoxTypeCode::firstRecord)
            return record(code - BoxTypeCode::firstRecord, depth);
        fail(QStringLiteral("Unknown type code %1").arg(code));
        return std::nullopt;
    }
}

// The general path for one record: the top-level value must hold a Record itself, so a Product
// read from a ticket box fails with "The value is not a Ticket".
template<typename Record>
std::optional<Record> readRecordValue(ByteReader &reader, QString *error, const char *name)
{
    ValueReader values(reader, error);
    auto value = values.value();
    if (!value)
        return std::nullopt;
    if (Record *record = std::get_if<Record>(&value->data))
        return std::move(*record);
    values.fail(QStringLiteral("The value is not a %1").arg(QLatin1StringView(name)));
    return std::nullopt;
}

// A local date-time is made through the C library's time-zone code, which Qt and the C library
// each guard with a lock. Two threads decoding a box meet in those locks all the time, and a
// thread that meets a taken lock sleeps in the kernel, to be woken long after the lock is free:
// the decoders take turns here instead, spinning for the short while a conversion lasts.
class LocalTimeTurn
{
public:
    // Test-and-test-and-set: waiting threads only read the flag, and try to set it only once it
    // looks free, so they do not keep taking its cache line from the holder.
    LocalTimeTurn()
    {
        for (int spins = 0;; ++spins) {
            if (!s_taken.test(std::memory_order_relaxed)
                && !s_taken.test_and_set(std::memory_order_acquire))
                return;
            // The first 64 failed tries pause the processor briefly; after that each try yields to
            // the scheduler.
            if (spins < 64)
                pause();
            else
                std::this_thread::yield(); // the other decoder lost its processor
        }
    }
    // The release pairs with the acquire in the constructor, so the next taker sees every write
    // made during the conversion.
    ~LocalTimeTurn() { s_taken.clear(std::memory_order_release); }
    LocalTimeTurn(const LocalTimeTurn &) = delete;
    LocalTimeTurn &operator=(const LocalTimeTurn &) = delete;

private:
    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    // One flag for the whole process: every decoding thread takes turns through it.
    static inline std::atomic_flag s_taken;
};

// Direct reading of the records the typed boxes hold, straight into their structs: opening a
// large box spends most of its time here. It reads only the common shape (known field numbers,
// the expected types); on anything else, damage included, it gives up and the general reader
// above decodes the value again, so both always agree on the value and on the message.
class DirectReader
{
public:
    // The ByteReader is copied. The caller's reader moves only when readRecord copies this one
    // back after a success, so a failure leaves the caller at the value's start.
    DirectReader(const ByteReader &reader, BoxTextPool *pool)
        : m_reader(reader)
        , m_pool(pool)
    { }

    const ByteReader &reader() const { return m_reader; }

    // Consumes one byte and accepts it only when it equals `expected` and the read did not run
    // past the end.
    bool code(quint8 expected) { return m_reader.u8() == expected && !m_reader.failed(); }

    // Returns a view into the input without decoding it; the view is valid only while the input
    // bytes are.
    bool textBytes(QByteArrayView &out)
    {
        if (!code(BoxTypeCode::text))
            return false;
        const quint32 length = m_reader.u32();
        out = m_reader.bytes(length);
        return !m_reader.failed();
    }
    // Interns through the pool only when asked to and when a pool exists; otherwise it decodes a
    // fresh text.
    QString decode(QByteArrayView bytes, bool intern)
    {
        return intern && m_pool ? m_pool->text(bytes) : QString::fromUtf8(bytes);
    }
    bool text(QString &out, bool intern)
    {
        QByteArrayView bytes;
        if (!textBytes(bytes))
            return false;
        out = decode(bytes, intern);
        return true;
    }
    // A ticket id is matched against the key that the pool is currently given, so the id and the
    // key can share one text.
    bool id(QString &out)
    {
        if (!code(BoxTypeCode::text))
            return false;
        const quint32 length = m_reader.u32();
        const QByteArrayView bytes = m_reader.bytes(length);
        if (m_reader.failed())
            return false;
        out = m_pool ? m_pool->id(bytes) : QString::fromUtf8(bytes);
        return true;
    }
    // Peeks first so that a non-null value keeps its code byte for text() to check.
    bool optionalText(std::optional<QString> &out, bool intern)
    {
        const quint8 typeCode = peek();
        if (typeCode == BoxTypeCode::null) {
            m_reader.u8();
            out.reset();
            return !m_reader.failed();
        }
        QString value;
        if (!text(value, intern))
            return false;
        out = std::move(value);
        return true;
    }
    // Reads the code and eight bytes together: both accepted codes are followed by an 8-byte real.
    // Any other code fails after the read, which does not matter because the whole direct read is
    // dropped.
    bool real(double &out)
    {
        const quint8 typeCode = m_reader.u8();
        const double number = m_reader.f64();
        if (m_reader.failed())
            return false;
        if (typeCode == BoxTypeCode::real) {
            out = number;
            return true;
        }
        // A whole number stored with the integer code reads as the general reader reads it.
        if (typeCode != BoxTypeCode::integer || !std::isfinite(number)
            || std::fabs(number) > 9.2e18)
            return false;
        // Truncated through qint64, exactly as ValueReader makes an integer and FieldReader::real
        // widens it, so both paths give the same double.
        out = double(qint64(number));
        return true;
    }
    bool optionalReal(std::optional<double> &out)
    {
        if (peek() == BoxTypeCode::null) {
            m_reader.u8();
            out.reset();
            return !m_reader.failed();
        }
        double value = 0.0;
        if (!real(value))
            return false;
        out = value;
        return true;
    }
    bool boolean(bool &out)
    {
        if (!code(BoxTypeCode::boolean))
            return false;
        out = m_reader.u8() != 0;
        return !m_reader.failed();
    }
    bool dateTime(QDateTime &out)
    {
        if (!code(BoxTypeCode::dateTime))
            return false;
        const double milliseconds = m_reader.f64();
        const quint8 utc = m_reader.u8();
        // Same range rule as the general reader; a failure here leads to the general reader, which
        // then produces the message.
        if (m_reader.failed() || !std::isfinite(milliseconds)
            || std::fabs(milliseconds) > maximumMilliseconds)
            return false;
        if (utc == 1) {
            out = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
        } else {
            // Only the local-time conversion goes through the time-zone code, so only it takes a
            // turn.
            const LocalTimeTurn turn;
            out = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::LocalTime);
        }
        return true;
    }
    bool operationType(OperationType &out)
    {
        if (!code(BoxTypeCode::firstRecord + quint8(BoxTypeId::OperationType)))
            return false;
        out = m_reader.u8() == 1 ? OperationType::sell : OperationType::buy;
        return !m_reader.failed();
    }
    bool unitType(UnitType &out)
    {
        if (!code(BoxTypeCode::firstRecord + quint8(BoxTypeId::UnitType)))
            return false;
        const quint8 byte = m_reader.u8();
        // Out-of-range bytes read as the first unit, as in ValueReader::record.
        out = byte < enumCount<UnitType>() ? UnitType(byte) : UnitType::kg;
        return !m_reader.failed();
    }

    // A ticket line whose texts are not decoded yet.
    struct LineBytes
    {
        QByteArrayView productId;
        QByteArrayView unite;
        QByteArrayView title;
        double unitPrice = 0.0;
        double quantity = 0.0;
    };

    // Reads one ticket line. Any field number other than 0 to 4 leaves `read` false and gives up,
    // handing the value to the general reader.
    bool ticketItem(LineBytes &item)
    {
        if (!code(BoxTypeCode::firstRecord + quint8(BoxTypeId::TicketItem)))
            return false;
        const quint8 count = m_reader.u8();
        unsigned present = 0;
        for (int index = 0; index < count; ++index) {
            const quint8 number = m_reader.u8();
            bool read = false;
            switch (number) {
            case 0:
                read = textBytes(item.productId);
                break;
            case 1:
                read = textBytes(item.unite);
                break;
            case 2:
                read = textBytes(item.title);
                break;
            case 3:
                read = real(item.unitPrice);
                break;
            case 4:
                read = real(item.quantity);
                break;
            default:
                break;
            }
            if (!read)
                return false;
            // A field that repeats overwrites the earlier one and sets the same bit, just as the
            // later field wins in the general reader.
            present |= 1u << number;
        }
        // 0x1f sets bits 0 to 4: all five fields must have been seen.
        return !m_reader.failed() && present == 0x1f;
    }

    // Reads a ticket. Field 10 may be missing; a field number above 10 gives up.
    bool ticket(Ticket &ticket)
    {
        if (!code(BoxTypeCode::firstRecord + quint8(BoxTypeId::Ticket)))
            return false;
        const quint8 count = m_reader.u8();
        unsigned present = 0;
        for (int index = 0; index < count; ++index) {
            const quint8 number = m_reader.u8();
            bool read = false;
            switch (number) {
            case 0:
                read = id(ticket.id);
                break;
            case 1:
                read = dateTime(ticket.dateTime);
                break;
            case 2:
                read = operationType(ticket.operationType);
                break;
            case 3:
                read = ticketItems(ticket.items);
                break;
            case 4:
                read = real(ticket.totalPrice);
                break;
            case 5:
                read = optionalText(ticket.userId, true);
                break;
            case 6:
                read = optionalText(ticket.notes, false);
                break;
            case 7:
                read = optionalText(ticket.paymentMethod, true);
                break;
            case 8:
                read = real(ticket.totalProfit);
                break;
            case 9:
                read = dateTime(ticket.updatedAt);
                break;
            case 10:
                // Tickets written before cancelling existed have no field 10, or a null one.
                if (peek() == BoxTypeCode::null) {
                    m_reader.u8();
                    ticket.isDeleted = false;
                    read = !m_reader.failed();
                } else {
                    read = boolean(ticket.isDeleted);
                }
                break;
            default:
                break;
            }
            if (!read)
                return false;
            present |= 1u << number;
        }
        constexpr unsigned required = 0x31f; // fields 0 to 4, 8 and 9
        return !m_reader.failed() && (present & required) == required;
    }

    // Reads a product. Field numbers above 13 give up, as in the ticket reader.
    bool product(Product &product)
    {
        if (!code(BoxTypeCode::firstRecord + quint8(BoxTypeId::Product)))
            return false;
        const quint8 count = m_reader.u8();
        unsigned present = 0;
        for (int index = 0; index < count; ++index) {
            const quint8 number = m_reader.u8();
            bool read = false;
            switch (number) {
            case 0:
                read = optionalText(product.id, false);
                break;
            case 1:
                read = text(product.title, false);
                break;
            case 2:
                read = unitType(product.unit);
                break;
            case 3:
                read = real(product.buyPrice);
                break;
            case 4:
                read = real(product.sellPrice);
                break;
            case 5:
                read = text(product.barcode, false);
                break;
            case 6:
                read = text(product.imageUrl, false);
                break;
            case 7:
                read = optionalReal(product.stock);
                break;
            case 8:
                read = optionalText(product.description, false);
                break;
            case 9:
                read = optionalText(product.category, true);
                break;
            case 10:
                read = dateTime(product.dateTime);
                break;
            case 11:
                read = boolean(product.isActive);
                break;
            case 12:
                read = boolean(product.hasExpiration);
                break;
            case 13:
                read = dateTime(product.updatedAt);
                break;
            default:
                break;
            }
            if (!read)
                return false;
            present |= 1u << number;
        }
        // Every field but the optional 0, 7, 8 and 9 must be there.
        constexpr unsigned required = 0x3c7e;
        return !m_reader.failed() && (present & required) == required;
    }

private:
    // Reads the next byte from a copy, so the position does not move.
    quint8 peek() const
    {
        ByteReader copy = m_reader;
        return copy.u8();
    }

    // Reads the line list: the same count check as the general reader, then the lines in batches
    // of eight, whose 24 texts are decoded together.
    bool ticketItems(QList<TicketItem> &items)
    {
        if (!code(BoxTypeCode::list))
            return false;
        const quint32 count = m_reader.u32();
        if (m_reader.failed() || count > quint64(m_reader.remaining()))
            return false;
        items.clear();
        items.reserve(qsizetype(std::min<quint32>(count, 1024)));
        // The texts of a few lines are looked up in the pool together, so that their cache
        // misses overlap instead of following one another.
        constexpr quint32 batch = 8;
        std::array<LineBytes, batch> lines;
        std::array<QByteArrayView, 3 * batch> texts;
        for (quint32 first = 0; first < count; first += batch) {
            // The last batch may be short; for example, 19 lines make batches of 8, 8 and 3.
            const quint32 size = std::min(batch, count - first);
            for (quint32 index = 0; index < size; ++index) {
                // Reset so that no view from an earlier line lingers in a field.
                lines[index] = {};
                if (!ticketItem(lines[index]))
                    return false;
                texts[3 * index] = lines[index].productId;
                texts[3 * index + 1] = lines[index].unite;
                texts[3 * index + 2] = lines[index].title;
            }
            // Sharing a text raises an atomic count: taking them all in a row, before the lines
            // are written to memory, keeps each from waiting for those writes.
            std::array<QString, 3 * batch> decoded;
            if (m_pool) {
                // The pool interns the texts of the batch in a single call; 3 * size covers only
                // the lines actually read in this batch.
                m_pool->texts(texts.data(), decoded.data(), 3 * size);
            } else {
                for (quint32 index = 0; index < 3 * size; ++index)
                    decoded[index] = QString::fromUtf8(texts[index]);
            }
            for (quint32 index = 0; index < size; ++index) {
                // The decoded texts are moved in, so no further count is raised.
                items.append(TicketItem {std::move(decoded[3 * index]),
                                         std::move(decoded[3 * index + 1]),
                                         std::move(decoded[3 * index + 2]), lines[index].unitPrice,
                                         lines[index].quantity});
            }
        }
        return true;
    }

    ByteReader m_reader;
    BoxTextPool *m_pool;
};

// Tries the direct read first. On failure it hands the caller's untouched reader to the general
// path, which decodes the same bytes again and produces the error message.
template<typename Record, typename ReadDirect>
std::optional<Record> readRecord(ByteReader &reader, QString *error, BoxTextPool *pool,
                                 ReadDirect readDirect, const char *name)
{
    DirectReader direct(reader, pool);
    Record record;
    if (readDirect(direct, record)) {
        // Only a successful direct read advances the caller's reader, to just past the record.
        reader = direct.reader();
        return record;
    }
    return readRecordValue<Record>(reader, error, name);
}

// Writing.

void writeText(ByteWriter &writer, const QString &text)
{
    // Text layout: the type code, a 32-bit byte count, then the UTF-8 bytes.
    const QByteArray utf8 = text.toUtf8();
    writer.u8(BoxTypeCode::text);
    writer.u32(quint32(utf8.size()));
    writer.bytes(utf8);
}

void writeReal(ByteWriter &writer, double value)
{
    writer.u8(BoxTypeCode::real);
    writer.f64(value);
}

void writeBool(ByteWriter &writer, bool value)
{
    writer.u8(BoxTypeCode::boolean);
    writer.u8(value ? 1 : 0);
}

// Every time spec other than LocalTime is written with flag 1 and reads back as UTC at the same
// instant, for example a date-time with a fixed offset.
void writeDateTime(ByteWriter &writer, const QDateTime &dateTime)
{
    writer.u8(BoxTypeCode::dateTime);
    writer.f64(double(dateTime.toMSecsSinceEpoch()));
    writer.u8(dateTime.timeSpec() == Qt::LocalTime ? 0 : 1);
}

// A record is its code (firstRecord plus the type id) followed by its field count; the caller then
// writes exactly that many fields.
void writeRecordHeader(ByteWriter &writer, BoxTypeId typeId, quint8 fieldCount)
{
    writer.u8(BoxTypeCode::firstRecord + quint8(typeId));
    writer.u8(fieldCount);
}

void writeOperationType(ByteWriter &writer, OperationType type)
{
    writer.u8(BoxTypeCode::firstRecord + quint8(BoxTypeId::OperationType));
    // Sell is written as 1 and everything else as 0, matching the readers.
    writer.u8(type == OperationType::sell ? 1 : 0);
}

void writeUnitType(ByteWriter &writer, UnitType unit)
{
    writer.u8(BoxTypeCode::firstRecord + quint8(BoxTypeId::UnitType));
    writer.u8(quint8(unit));
}

// One numbered field of a record: its number, then its value in typed form.
class FieldWriter
{
public:
    // Writes into `writer`, which must outlive this object.
    explicit FieldWriter(ByteWriter &writer)
        : m_writer(writer)
    { }

    void text(quint8 number, const QString &value)
    {
        start(number);
        writeText(m_writer, value);
    }
    // An absent optional is written as a null code after its number, never left out.
    void text(quint8 number, const std::optional<QString> &value)
    {
        start(number);
        if (value)
            writeText(m_writer, *value);
        else
            m_writer.u8(BoxTypeCode::null);
    }
    void real(quint8 number, double value)
    {
        start(number);
        writeReal(m_writer, value);
    }
    void real(quint8 number, const std::optional<double> &value)
    {
        start(number);
        if (value)
            writeReal(m_writer, *value);
        else
            m_writer.u8(BoxTypeCode::null);
    }
    void boolean(quint8 number, bool value)
    {
        start(number);
        writeBool(m_writer, value);
    }
    void dateTime(quint8 number, const QDateTime &value)
    {
        start(number);
        writeDateTime(m_writer, value);
    }
    void operation(quint8 number, OperationType value)
    {
        start(number);
        writeOperationType(m_writer, value);
    }
    void unit(quint8 number, UnitType value)
    {
        start(number);
        writeUnitType(m_writer, value);
    }
    // Writes the field number only and hands back the writer, so the caller can write a value of
    // its own form, as writeTicketValue does for the line list.
    ByteWriter &start(quint8 number)
    {
        m_writer.u8(number);
        return m_writer;
    }

private:
    ByteWriter &m_writer;
};

void writeTicketItemValue(ByteWriter &writer, const TicketItem &item)
{
    // The count of 5 must match the five fields written below.
    writeRecordHeader(writer, BoxTypeId::TicketItem, 5);
    FieldWriter fields(writer);
    fields.text(0, item.productId);
    fields.text(1, item.unite);
    fields.text(2, item.title);
    fields.real(3, item.unitPrice);
    fields.real(4, item.quantity);
}

} // namespace

// The general reader for a value of any type, with no pool and no direct path.
std::optional<BoxValue> readBoxValue(ByteReader &reader, QString *error)
{
    ValueReader values(reader, error);
    return values.value();
}

// The direct path with the pool, falling back to the general reader; the pool interns the shared
// texts.
std::optional<Ticket> readTicketValue(ByteReader &reader, QString *error, BoxTextPool *pool)
{
    return readRecord<Ticket>(
        reader, error, pool,
        [](DirectReader &direct, Ticket &ticket) { return direct.ticket(ticket); }, "Ticket");
}

std::optional<Product> readProductValue(ByteReader &reader, QString *error, BoxTextPool *pool)
{
    return readRecord<Product>(
        reader, error, pool,
        [](DirectReader &direct, Product &product) { return direct.product(product); }, "Product");
}

// The general path only, without the direct reader.
std::optional<Ticket> readGeneralTicketValue(ByteReader &reader, QString *error)
{
    return readRecordValue<Ticket>(reader, error, "Ticket");
}

std::optional<Product> readGeneralProductValue(ByteReader &reader, QString *error)
{
    return readRecordValue<Product>(reader, error, "Product");
}

namespace {

constexpr quint64 hashMultiplier = 0x9E3779B97F4A7C15ull;

// XORs the word in, multiplies, then folds the high bits back down so that they affect the low
// bits.
quint64 mixWord(quint64 hash, quint64 word)
{
    hash = (hash ^ word) * hashMultiplier;
    return hash ^ (hash >> 29);
}

// A hash of short texts eight bytes at a time, with a fixed seed so that the table is the
// same from run to run. The top bit is replaced by "every byte is ASCII" and the lowest set,
// so that 0 marks an empty slot.
quint64 tagOf(QByteArrayView bytes)
{
    // memcpy loads words from any alignment.
    const auto load = [](const char *at, auto word) {
        std::memcpy(&word, at, sizeof(word));
        return quint64(word);
    };
    const char *at = bytes.data();
    const qsizetype size = bytes.size();
    // The size seeds the hash, so texts that differ only in length tag apart.
    quint64 hash = quint64(size) * hashMultiplier;
    quint64 seen = 0;
    qsizetype left = size;
    // Stops with 1 to 8 bytes left. For 20 bytes, two words are hashed here and then bytes 12 to
    // 19 are hashed below, overlapping bytes 12 to 15.
    for (; left > 8; at += 8, left -= 8) {
        const quint64 word = load(at, quint64());
        seen |= word;
        hash = mixWord(hash, word);
    }
    // The last one to eight bytes in whole loads (overlapping the ones before when there
    // were any), never byte by byte: the size is in the hash already.
    quint64 word = 0;
    // For 5 bytes, bytes 0 to 3 fill the high half and bytes 1 to 4 fill the low half; for 2
    // bytes, byte 0, byte 1 and byte 1 are packed.
    if (size >= 8)
        word = load(at + left - 8, quint64());
    else if (left >= 4)
        word = (load(at, quint32()) << 32) | load(at + left - 4, quint32());
    else if (left > 0)
        word = (quint64(quint8(at[0])) << 16) | (quint64(quint8(at[left / 2])) << 8)
            | quint8(at[left - 1]);
    // The last word also joins `seen`, so that every byte takes part in the ASCII test.
    seen |= word;
    hash = mixWord(hash, word);
    // MurmurHash3's finaliser: every bit of the input reaches the bits that pick the slot.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    // ASCII only when no byte had its top bit set.
    const bool ascii = (seen & 0x8080808080808080ull) == 0;
    // The shift frees the top bit for the ASCII flag, and the lowest bit is forced on, so no tag
    // is ever 0.
    return (hash >> 1) | (ascii ? quint64(1) << 63 : 0) | 1;
}

// Drops the lowest bit, which is always 1; otherwise only odd slots would ever be picked first.
std::size_t firstSlot(quint64 tag, std::size_t mask)
{
    return std::size_t(tag >> 1) & mask;
}

} // namespace

// ASCII texts compare code units to bytes directly. Other texts compare their stored UTF-8, which
// is kept only for non-ASCII entries.
bool BoxTextPool::holds(const Slot &slot, std::size_t index, QByteArrayView utf8) const
{
    if (slot.tag & asciiTag) {
        // Same tag, so `utf8` is ASCII too: one byte per character.
        if (slot.text.size() != utf8.size())
            return false;
        const QChar *unit = slot.text.constData();
        for (qsizetype at = 0; at < utf8.size(); ++at) {
            if (unit[at].unicode() != quint8(utf8[at]))
                return false;
        }
        return true;
    }
    return std::string_view(m_bytes[m_bytesIndex[index]])
        == std::string_view(utf8.data(), std::size_t(utf8.size()));
}

// Interns one text and returns a shared copy of the pooled QString.
QString BoxTextPool::text(QByteArrayView utf8)
{
    // Long texts are rarely repeated: not worth a slot.
    if (utf8.size() > maximumLength)
        return QString::fromUtf8(utf8);
    // Keeps the table at most three-quarters full. With 1024 slots and 768 texts, 769 * 4 = 3076 >
    // 3072, so it grows; an empty table grows on its first use.
    if ((m_count + 1) * 4 > qsizetype(m_slots.size()) * 3)
        grow();
    return find(utf8, tagOf(utf8));
}

// Interns `count` texts into `out` in groups of at most 32, hiding memory latency by prefetching
// in passes.
void BoxTextPool::texts(const QByteArrayView *utf8, QString *out, qsizetype count)
{
    constexpr qsizetype batch = 32;
    for (; count > batch; utf8 += batch, out += batch, count -= batch)
        texts(utf8, out, batch);
    // Room for all of them first, so that no slot moves while they are looked up.
    while ((m_count + count) * 4 > qsizetype(m_slots.size()) * 3)
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::array<quint64, batch> tags;
    // First pass: the tag of each text and a prefetch of its first slot.
    for (qsizetype index = 0; index < count; ++index) {
        tags[index] = tagOf(utf8[index]);
        __builtin_prefetch(&m_slots[firstSlot(tags[index], mask)]);
    }
    // The texts in the slots the look-ups will most likely end at: their characters, compared,
    // and the count in the header just before them, raised.
    for (qsizetype index = 0; index < count; ++index) {
        const Slot &slot = m_slots[firstSlot(tags[index], mask)];
        if (slot.tag == tags[index]) {
            const quintptr characters = quintptr(slot.text.constData());
            __builtin_prefetch(reinterpret_cast<const void *>(characters - sizeof(qsizetype)), 1);
            __builtin_prefetch(reinterpret_cast<const void *>(characters));
        }
    }
    // Final pass: the actual look-ups, in order, with long texts decoded unpooled as in text().
    for (qsizetype index = 0; index < count; ++index) {
        out[index] = utf8[index].size() > maximumLength ? QString::fromUtf8(utf8[index])
                                                        : find(utf8[index], tags[index]);
    }
}

// Linear probing from the first slot. It ends because the load limit always leaves an empty slot,
// where a new text is inserted.
QString BoxTextPool::find(QByteArrayView utf8, quint64 tag)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = firstSlot(tag, mask);; index = (index + 1) & mask) {
        Slot &slot = m_slots[index];
        if (slot.tag == 0) {
            slot.tag = tag;
            slot.text = QString::fromUtf8(utf8);
            if (!(tag & asciiTag)) {
                // The slot records where its UTF-8 sits in m_bytes, so holds can compare non-ASCII
                // texts byte for byte.
                m_bytesIndex[index] = quint32(m_bytes.size());
                m_bytes.emplace_back(utf8.data(), std::size_t(utf8.size()));
            }
            ++m_count;
            return slot.text;
        }
        if (slot.tag == tag && holds(slot, index, utf8))
            return slot.text;
    }
}

// Returns the current key's text when `utf8` is the same ASCII id, so the ticket's id and its key
// share one text; anything else is decoded fresh.
QString BoxTextPool::id(QByteArrayView utf8) const
{
    // Ids are ASCII: compare code unit by byte, and decode anything else.
    if (m_key && m_key->size() == utf8.size()) {
        const QChar *unit = m_key->constData();
        bool same = true;
        for (qsizetype index = 0; same && index < utf8.size(); ++index)
            same = quint8(utf8[index]) < 0x80 && unit[index].unicode() == quint8(utf8[index]);
        if (same)
            return *m_key;
    }
    return QString::fromUtf8(utf8);
}

// Starts at 1024 and doubles, so the size stays a power of two, which the masks rely on. Entries
// are probed in again by tag; m_bytes stays put, and each entry keeps its index into it.
void BoxTextPool::grow()
{
    std::vector<Slot> slots(std::max<std::size_t>(1024, m_slots.size() * 2));
    std::vector<quint32> bytesIndex(slots.size());
    const std::size_t mask = slots.size() - 1;
    for (std::size_t old = 0; old < m_slots.size(); ++old) {
        Slot &moved = m_slots[old];
        if (moved.tag == 0)
            continue;
        std::size_t index = firstSlot(moved.tag, mask);
        while (slots[index].tag != 0)
            index = (index + 1) & mask;
        slots[index] = std::move(moved);
        bytesIndex[index] = m_bytesIndex[old];
    }
    m_slots = std::move(slots);
    m_bytesIndex = std::move(bytesIndex);
}

void writeTicketValue(ByteWriter &writer, const Ticket &ticket)
{
    // Always writes all 11 fields, field 10 included, so the count of 11 matches.
    writeRecordHeader(writer, BoxTypeId::Ticket, 11);
    FieldWriter fields(writer);
    fields.text(0, ticket.id);
    fields.dateTime(1, ticket.dateTime);
    fields.operation(2, ticket.operationType);
    // The line list is field 3: its number, the list code, a 32-bit count, then each line as a
    // TicketItem record.
    ByteWriter &lines = fields.start(3);
    lines.u8(BoxTypeCode::list);
    lines.u32(quint32(ticket.items.size()));
    for (const TicketItem &item : ticket.items)
        writeTicketItemValue(lines, item);
    fields.real(4, ticket.totalPrice);
    fields.text(5, ticket.userId);
    fields.text(6, ticket.notes);
    fields.text(7, ticket.paymentMethod);
    fields.real(8, ticket.totalProfit);
    fields.dateTime(9, ticket.updatedAt);
    fields.boolean(10, ticket.isDeleted);
}

void writeProductValue(ByteWriter &writer, const Product &product)
{
    // All 14 fields are written; absent optionals are written as nulls.
    writeRecordHeader(writer, BoxTypeId::Product, 14);
    FieldWriter fields(writer);
    fields.text(0, product.id);
    fields.text(1, product.title);
    fields.unit(2, product.unit);
    fields.real(3, product.buyPrice);
    fields.real(4, product.sellPrice);
    fields.text(5, product.barcode);
    fields.text(6, product.imageUrl);
    fields.real(7, product.stock);
    fields.text(8, product.description);
    fields.text(9, product.category);
    fields.dateTime(10, product.dateTime);
    fields.boolean(11, product.isActive);
    fields.boolean(12, product.hasExpiration);
    fields.dateTime(13, product.updatedAt);
}

// The inverse of ValueReader::value: each alternative is written under the type code that the
// reader expects for it.
void writeBoxValue(ByteWriter &writer, const BoxValue &value)
{
    std::visit(
        [&writer](const auto &held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>) {
                writer.u8(BoxTypeCode::null);
            } else if constexpr (std::is_same_v<Held, qint64>) {
                // Integers go out as 64-bit reals, the form that the reader's range check expects.
                writer.u8(BoxTypeCode::integer);
                writer.f64(double(held));
            } else if constexpr (std::is_same_v<Held, double>) {
                writeReal(writer, held);
            } else if constexpr (std::is_same_v<Held, bool>) {
                writeBool(writer, held);
            } else if constexpr (std::is_same_v<Held, QString>) {
                writeText(writer, held);
            } else if constexpr (std::is_same_v<Held, BoxValue::List>) {
                writer.u8(BoxTypeCode::list);
                writer.u32(quint32(held.size()));
                for (const BoxValue &element : held)
                    writeBoxValue(writer, element);
            } else if constexpr (std::is_same_v<Held, QDateTime>) {
                writeDateTime(writer, held);
            } else if constexpr (std::is_same_v<Held, OperationType>) {
                writeOperationType(writer, held);
            } else if constexpr (std::is_same_v<Held, UnitType>) {
                writeUnitType(writer, held);
            } else if constexpr (std::is_same_v<Held, TicketItem>) {
                writeTicketItemValue(writer, held);
            } else if constexpr (std::is_same_v<Held, Ticket>) {
                writeTicketValue(writer, held);
            } else {
                writeProductValue(writer, held);
            }
        },
        value.data);
}

} // namespace Tillbook
