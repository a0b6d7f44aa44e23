#include "box_value.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace Tillbook {

namespace {

constexpr int maximumDepth = 32;
// Date-times a QDateTime and the format's 64-bit real both hold: ±100,000,000 days.
constexpr double maximumMilliseconds = 8.64e15;

const QString notEnoughBytes = QStringLiteral("Not enough bytes available.");

class ValueReader
{
public:
    ValueReader(ByteReader &reader, QString *error)
        : m_reader(reader)
        , m_error(error)
    { }

    std::optional<BoxValue> value(int depth = 0);
    bool fail(const QString &message)
    {
        if (m_error && m_error->isEmpty())
            *m_error = message;
        m_reader.fail();
        return false;
    }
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
    FieldReader(const char *record, ValueReader &values)
        : m_record(record)
        , m_values(values)
    { }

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

    QString text(const std::optional<BoxValue> &field, int number)
    {
        const QString *value = present<QString>(field, number, "a text");
        return value ? *value : QString();
    }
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
    const quint8 count = m_reader.u8();
    for (int index = 0; index < count && !m_reader.failed(); ++index) {
        const quint8 number = m_reader.u8();
        auto field = value(depth + 1);
        if (!field)
            return false;
        // A later field of the same number wins; numbers the record does not know are skipped.
        if (number < Count)
            fields[number] = std::move(*field);
    }
    return checkBytes();
}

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
    if (values.reader().failed())
        return std::nullopt;
    return item;
}

std::optional<Ticket> buildTicket(ValueReader &values, int depth)
{
    std::array<std::optional<BoxValue>, 11> fields;
    if (!values.fields(fields, depth))
        return std::nullopt;
    FieldReader read("Ticket", values);
    Ticket ticket;
    ticket.id = read.text(fields[0], 0);
    ticket.dateTime = read.dateTime(fields[1], 1);
    ticket.operationType = read.enumeration<OperationType>(fields[2], 2);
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

std::optional<BoxValue> ValueReader::record(quint8 typeId, int depth)
{
    switch (BoxTypeId(typeId)) {
    case BoxTypeId::OperationType: {
        const quint8 byte = m_reader.u8();
        if (!checkBytes())
            return std::nullopt;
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
    fail(QStringLiteral("Unknown type code %1").arg(int(typeId) + BoxTypeCode::firstRecord));
    return std::nullopt;
}

std::optional<BoxValue> ValueReader::value(int depth)
{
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
    case BoxTypeCode::integer: {
        const double number = m_reader.f64();
        if (!checkBytes())
            return std::nullopt;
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
        const quint32 length = m_reader.u32();
        const QByteArrayView bytes = m_reader.bytes(length);
        if (!checkBytes())
            return std::nullopt;
        return BoxValue {QString::fromUtf8(bytes)};
    }
    case BoxTypeCode::list: {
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
    case BoxTypeCode::dateTime: {
        const double milliseconds = m_reader.f64();
        const quint8 utc = m_reader.u8();
        if (!checkBytes())
            return std::nullopt;
        if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > maximumMilliseconds) {
            fail(QStringLiteral("A date-time is out of range"));
            return std::nullopt;
        }
        return BoxValue {QDateTime::fromMSecsSinceEpoch(qint64(milliseconds),
                                                        utc == 1 ? Qt::UTC : Qt::LocalTime)};
    }
    default:
        if (code >= BoxTypeCode::firstRecord)
            return record(code - BoxTypeCode::firstRecord, depth);
        fail(QStringLiteral("Unknown type code %1").arg(code));
        return std::nullopt;
    }
}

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

// Direct reading of the records the typed boxes hold, straight into their structs: opening a
// large box spends most of its time here. It reads only the common shape (known field numbers,
// the expected types); on anything else, damage included, it gives up and the general reader
// above decodes the value again, so both always agree on the value and on the message.
class DirectReader
{
public:
    DirectReader(const ByteReader &reader, BoxTextPool *pool)
        : m_reader(reader)
        , m_pool(pool)
    { }

    const ByteReader &reader() const { return m_reader; }

    bool code(quint8 expected) { return m_reader.u8() == expected && !m_reader.failed(); }

    bool text(QString &out, bool intern)
    {
        if (!code(BoxTypeCode::text))
            return false;
        const quint32 length = m_reader.u32();
        const QByteArrayView bytes = m_reader.bytes(length);
        if (m_reader.failed())
            return false;
        out = intern && m_pool ? m_pool->text(bytes) : QString::fromUtf8(bytes);
        return true;
    }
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
        if (m_reader.failed() || !std::isfinite(milliseconds)
            || std::fabs(milliseconds) > maximumMilliseconds)
            return false;
        out = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds),
                                             utc == 1 ? Qt::UTC : Qt::LocalTime);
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
        out = byte < enumCount<UnitType>() ? UnitType(byte) : UnitType::kg;
        return !m_reader.failed();
    }

    bool ticketItem(TicketItem &item)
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
                read = text(item.productId, true);
                break;
            case 1:
                read = text(item.unite, true);
                break;
            case 2:
                read = text(item.title, true);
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
            present |= 1u << number;
        }
        return !m_reader.failed() && present == 0x1f;
    }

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
    quint8 peek() const
    {
        ByteReader copy = m_reader;
        return copy.u8();
    }

    bool ticketItems(QList<TicketItem> &items)
    {
        if (!code(BoxTypeCode::list))
            return false;
        const quint32 count = m_reader.u32();
        if (m_reader.failed() || count > quint64(m_reader.remaining()))
            return false;
        items.clear();
        items.reserve(qsizetype(std::min<quint32>(count, 1024)));
        for (quint32 index = 0; index < count; ++index) {
            TicketItem item;
            if (!ticketItem(item))
                return false;
            items.append(std::move(item));
        }
        return true;
    }

    ByteReader m_reader;
    BoxTextPool *m_pool;
};

template<typename Record, typename ReadDirect>
std::optional<Record> readRecord(ByteReader &reader, QString *error, BoxTextPool *pool,
                                 ReadDirect readDirect, const char *name)
{
    DirectReader direct(reader, pool);
    Record record;
    if (readDirect(direct, record)) {
        reader = direct.reader();
        return record;
    }
    return readRecordValue<Record>(reader, error, name);
}

// Writing.

void writeText(ByteWriter &writer, const QString &text)
{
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

void writeDateTime(ByteWriter &writer, const QDateTime &dateTime)
{
    writer.u8(BoxTypeCode::dateTime);
    writer.f64(double(dateTime.toMSecsSinceEpoch()));
    writer.u8(dateTime.timeSpec() == Qt::LocalTime ? 0 : 1);
}

void writeRecordHeader(ByteWriter &writer, BoxTypeId typeId, quint8 fieldCount)
{
    writer.u8(BoxTypeCode::firstRecord + quint8(typeId));
    writer.u8(fieldCount);
}

void writeOperationType(ByteWriter &writer, OperationType type)
{
    writer.u8(BoxTypeCode::firstRecord + quint8(BoxTypeId::OperationType));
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
    explicit FieldWriter(ByteWriter &writer)
        : m_writer(writer)
    { }

    void text(quint8 number, const QString &value)
    {
        start(number);
        writeText(m_writer, value);
    }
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
    writeRecordHeader(writer, BoxTypeId::TicketItem, 5);
    FieldWriter fields(writer);
    fields.text(0, item.productId);
    fields.text(1, item.unite);
    fields.text(2, item.title);
    fields.real(3, item.unitPrice);
    fields.real(4, item.quantity);
}

} // namespace

std::optional<BoxValue> readBoxValue(ByteReader &reader, QString *error)
{
    ValueReader values(reader, error);
    return values.value();
}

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

std::optional<Ticket> readGeneralTicketValue(ByteReader &reader, QString *error)
{
    return readRecordValue<Ticket>(reader, error, "Ticket");
}

std::optional<Product> readGeneralProductValue(ByteReader &reader, QString *error)
{
    return readRecordValue<Product>(reader, error, "Product");
}

namespace {

// FNV-1a: the texts are short, and a fixed seed keeps the table the same from run to run.
quint64 textHash(QByteArrayView bytes)
{
    quint64 hash = 0xcbf29ce484222325ull;
    for (const char byte : bytes)
        hash = (hash ^ quint8(byte)) * 0x100000001b3ull;
    return hash;
}

} // namespace

QString BoxTextPool::text(QByteArrayView utf8)
{
    // Long texts are rarely repeated: not worth a slot.
    if (utf8.size() > maximumLength)
        return QString::fromUtf8(utf8);
    if ((qsizetype(m_entries.size()) + 1) * 2 > qsizetype(m_slots.size()))
        grow();
    const quint64 hash = textHash(utf8);
    const std::string_view bytes(utf8.data(), size_t(utf8.size()));
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
        Slot &entry = m_slots[slot];
        if (entry.entry < 0) {
            entry.hash = hash;
            entry.entry = qsizetype(m_entries.size());
            m_entries.push_back({std::string(bytes), QString::fromUtf8(utf8)});
            return m_entries.back().text;
        }
        if (entry.hash == hash && m_entries[size_t(entry.entry)].bytes == bytes)
            return m_entries[size_t(entry.entry)].text;
    }
}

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

void BoxTextPool::grow()
{
    m_slots.assign(std::max<size_t>(1024, m_slots.size() * 2), Slot {});
    const size_t mask = m_slots.size() - 1;
    for (qsizetype index = 0; index < qsizetype(m_entries.size()); ++index) {
        const quint64 hash
            = textHash(QByteArrayView(m_entries[size_t(index)].bytes.data(),
                                      qsizetype(m_entries[size_t(index)].bytes.size())));
        size_t slot = size_t(hash) & mask;
        while (m_slots[slot].entry >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = {hash, index};
    }
}

void writeTicketValue(ByteWriter &writer, const Ticket &ticket)
{
    writeRecordHeader(writer, BoxTypeId::Ticket, 11);
    FieldWriter fields(writer);
    fields.text(0, ticket.id);
    fields.dateTime(1, ticket.dateTime);
    fields.operation(2, ticket.operationType);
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

void writeBoxValue(ByteWriter &writer, const BoxValue &value)
{
    std::visit(
        [&writer](const auto &held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>) {
                writer.u8(BoxTypeCode::null);
            } else if constexpr (std::is_same_v<Held, qint64>) {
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
