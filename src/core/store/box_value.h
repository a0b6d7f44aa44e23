#pragma once

#include "box_key.h"
#include "byte_io.h"
#include "records/product.h"
#include "records/ticket.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Tillbook {

// The typed value form of a box: a type-code byte and its payload.
namespace BoxTypeCode {
constexpr quint8 null = 0;
constexpr quint8 integer = 1; // stored as a 64-bit real
constexpr quint8 real = 2;
constexpr quint8 boolean = 3;
constexpr quint8 text = 4;
constexpr quint8 list = 10;
constexpr quint8 dateTime = 18;
constexpr quint8 firstRecord = 32; // 32 + the adapter's type id
} // namespace BoxTypeCode

// Type ids of the record adapters.
enum class BoxTypeId : quint8 {
    OperationType = 0,
    TicketItem = 1,
    Ticket = 2,
    UnitType = 3,
    Product = 4,
};

// Any value a box can hold.
struct BoxValue
{
    using List = std::vector<BoxValue>;
    std::variant<std::monostate, qint64, double, bool, QString, List, QDateTime, OperationType,
                 TicketItem, Ticket, UnitType, Product>
        data;

    bool isNull() const { return std::holds_alternative<std::monostate>(data); }
    template<typename T>
    const T *get() const
    {
        return std::get_if<T>(&data);
    }
};

// Reads one typed value. On failure returns nothing and says why; reading past the end says
// "Not enough bytes available.".
std::optional<BoxValue> readBoxValue(ByteReader &reader, QString *error);

// Gives one shared QString for every occurrence of the same UTF-8 bytes, so that the product
// ids, units and titles repeated over thousands of ticket lines are held once. For one
// thread; meant to live while a box is opened.
class BoxTextPool
{
public:
    static constexpr qsizetype maximumLength = 64;
    QString text(QByteArrayView utf8);
    // The same for `count` texts at once, into `out`: their cache misses overlap.
    void texts(const QByteArrayView *utf8, QString *out, qsizetype count);
    // The text key of the value being read, or null: a record id of the same text shares it
    // rather than being decoded again.
    void setKey(const QString *key) { m_key = key; }
    QString id(QByteArrayView utf8) const;

private:
    // The text sits in its slot: for an ASCII text (most of them) the bytes are compared with
    // its characters, in the cache line that sharing the text touches anyway.
    struct Slot
    {
        quint64 tag = 0; // 0 for an empty slot; see tagOf()
        QString text;
    };
    static constexpr quint64 asciiTag = quint64(1) << 63;

    QString find(QByteArrayView utf8, quint64 tag);
    bool holds(const Slot &slot, std::size_t index, QByteArrayView utf8) const;
    void grow();

    std::vector<Slot> m_slots;
    // For the slots holding a text that is not ASCII: where its UTF-8 bytes are kept.
    std::vector<quint32> m_bytesIndex;
    std::vector<std::string> m_bytes;
    qsizetype m_count = 0;
    const QString *m_key = nullptr;
};

// Reads a value that must be a record of the given kind (used when opening a typed box). With
// a pool, repeated short texts are shared.
std::optional<Ticket> readTicketValue(ByteReader &reader, QString *error,
                                      BoxTextPool *pool = nullptr);
std::optional<Product> readProductValue(ByteReader &reader, QString *error,
                                        BoxTextPool *pool = nullptr);
// The same through the general value reader only; the record readers above must agree with
// them on every input, value and message alike.
std::optional<Ticket> readGeneralTicketValue(ByteReader &reader, QString *error);
std::optional<Product> readGeneralProductValue(ByteReader &reader, QString *error);

void writeBoxValue(ByteWriter &writer, const BoxValue &value);
void writeTicketValue(ByteWriter &writer, const Ticket &ticket);
void writeProductValue(ByteWriter &writer, const Product &product);

// How each record kind is read and written, for the typed boxes.
template<typename Record>
struct BoxCodec;

template<>
struct BoxCodec<Ticket>
{
    static std::optional<Ticket> read(ByteReader &reader, QString *error = nullptr)
    {
        return readTicketValue(reader, error);
    }
    // The same, sharing repeated texts through `pool`.
    static std::optional<Ticket> readPooled(ByteReader &reader, QString *error, BoxTextPool *pool)
    {
        return readTicketValue(reader, error, pool);
    }
    static void write(ByteWriter &writer, const Ticket &ticket)
    {
        writeTicketValue(writer, ticket);
    }
};

template<>
struct BoxCodec<Product>
{
    static std::optional<Product> read(ByteReader &reader, QString *error = nullptr)
    {
        return readProductValue(reader, error);
    }
    // The same, sharing repeated texts through `pool`.
    static std::optional<Product> readPooled(ByteReader &reader, QString *error, BoxTextPool *pool)
    {
        return readProductValue(reader, error, pool);
    }
    static void write(ByteWriter &writer, const Product &product)
    {
        writeProductValue(writer, product);
    }
};

template<>
struct BoxCodec<BoxValue>
{
    static std::optional<BoxValue> read(ByteReader &reader, QString *error = nullptr)
    {
        return readBoxValue(reader, error);
    }
    static std::optional<BoxValue> readPooled(ByteReader &reader, QString *error, BoxTextPool *)
    {
        return readBoxValue(reader, error);
    }
    static void write(ByteWriter &writer, const BoxValue &value) { writeBoxValue(writer, value); }
};

} // namespace Tillbook
