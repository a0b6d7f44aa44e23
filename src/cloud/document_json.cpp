/*
 * Converts record fields between a QVariantMap and a JSON form in which each value is an object
 * with exactly one key naming its kind. Encoder and Decoder walk maps and lists recursively. Each
 * keeps its first problem in its error member, and that member also stops its field loops.
 * encodeFields and decodeFields turn a set error into a failed Expected. A server time is needed
 * only when a field holds the server-timestamp marker; timestampMSecs checks one typed timestamp,
 * and randomDocumentId draws new ids.
 */
#include "document_json.h"

#include "document_store.h"
#include "records/iso8601.h"
#include "records/map_values.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <cmath>

namespace Tillbook {

namespace {

const QString stringValue = QStringLiteral("stringValue");
const QString integerValue = QStringLiteral("integerValue");
const QString doubleValue = QStringLiteral("doubleValue");
const QString booleanValue = QStringLiteral("booleanValue");
const QString nullValue = QStringLiteral("nullValue");
const QString timestampValue = QStringLiteral("timestampValue");
const QString arrayValue = QStringLiteral("arrayValue");
const QString mapValue = QStringLiteral("mapValue");
const QString valuesKey = QStringLiteral("values");
const QString fieldsKey = QStringLiteral("fields");

struct Encoder
{
    // Held by reference, so an Encoder must not outlive the optional handed to encodeFields.
    const std::optional<QDateTime> &serverTime;
    QString error;

    QJsonObject timestamp(const QDateTime &instant)
    {
        if (!instant.isValid()) {
            error = QStringLiteral("an invalid date-time cannot be stored");
            return {};
        }
        // Converted to UTC first, so the stored text does not depend on this machine's zone.
        return {{timestampValue, toIso8601(instant.toUTC())}};
    }

    QJsonObject value(const QVariant &value)
    {
        // The marker is checked before any other case and replaced by the write's server time.
        // Without a server time, the whole write fails rather than storing the marker.
        if (isServerTimestampMarker(value)) {
            if (!serverTime) {
                error = QStringLiteral("a server time is needed for this write");
                return {};
            }
            return timestamp(*serverTime);
        }
        if (!value.isValid() || value.isNull())
            return {{nullValue, QJsonValue::Null}};
        switch (value.typeId()) {
        case QMetaType::QString:
            return {{stringValue, value.toString()}};
        case QMetaType::Bool:
            return {{booleanValue, value.toBool()}};
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Every integer kind is written as decimal text through qint64. Text keeps all 64
            // bits, which a JSON double would round.
            return {{integerValue, QString::number(value.toLongLong())}};
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // NaN and the infinities have no JSON number form, so they fail the write.
            if (!std::isfinite(number)) {
                error = QStringLiteral("a number that is not finite cannot be stored");
                return {};
            }
            return {{doubleValue, number}};
        }
        case QMetaType::QDateTime:
            return timestamp(value.toDateTime());
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            QJsonArray values;
            // A QStringList arrives here as a list of string variants, so each element becomes a
            // stringValue.
            for (const QVariant &item : value.toList())
                values.append(this->value(item));
            return {{arrayValue, QJsonObject {{valuesKey, values}}}};
        }
        case QMetaType::QVariantMap:
            return {{mapValue, QJsonObject {{fieldsKey, fields(value.toMap())}}}};
        default:
            error = QStringLiteral("a value of type %1 cannot be stored")
                        .arg(QLatin1StringView(value.metaType().name()));
            return {};
        }
    }

    QJsonObject fields(const QVariantMap &map)
    {
        QJsonObject encoded;
        // The loop stops after the first error. The failing field is still inserted as an empty
        // object, but encodeFields discards the result.
        for (auto field = map.cbegin(); field != map.cend() && error.isEmpty(); ++field)
            encoded.insert(field.key(), value(field.value()));
        return encoded;
    }
};

struct Decoder
{
    QString error;

    QVariant value(const QJsonValue &json)
    {
        const QJsonObject typed = json.toObject();
        // Anything but a one-key object is refused, for example a bare string, or {"stringValue":
        // "a", "x": 1}.
        if (!json.isObject() || typed.size() != 1) {
            error = QStringLiteral("a stored value is not a typed value");
            return {};
        }
        const QString type = typed.constBegin().key();
        const QJsonValue content = typed.constBegin().value();
        // A kind whose content has the wrong JSON type, such as a stringValue holding a number,
        // falls through every branch to the error below.
        if (type == stringValue && content.isString())
            return content.toString();
        if (type == booleanValue && content.isBool())
            return content.toBool();
        if (type == doubleValue && content.isDouble())
            return content.toDouble();
        if (type == nullValue)
            return QVariant::fromValue(nullptr);
        if (type == integerValue) {
            bool parsed = false;
            // Content that is not text converts to an empty string, fails to parse, and ends at
            // the error below.
            const qint64 number = content.toString().toLongLong(&parsed);
            if (parsed)
                return number;
        }
        if (type == timestampValue) {
            // The whole typed object is passed, so timestampMSecs applies its own one-key and UTC
            // checks.
            if (const auto msecs = timestampMSecs(typed))
                return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
        }
        if (type == arrayValue && content.isObject()) {
            QVariantList list;
            for (const QJsonValue &item : content.toObject().value(valuesKey).toArray()) {
                list.append(value(item));
                if (!error.isEmpty())
                    return {};
            }
            return list;
        }
        if (type == mapValue && content.isObject())
            return fields(content.toObject().value(fieldsKey).toObject());
        // Keeps a message already set instead of overwriting it with this more general one.
        if (error.isEmpty())
            error = QStringLiteral("a stored value of kind \"%1\" cannot be read").arg(type);
        return {};
    }

    QVariantMap fields(const QJsonObject &json)
    {
        QVariantMap map;
        for (auto field = json.constBegin(); field != json.constEnd() && error.isEmpty(); ++field)
            map.insert(field.key(), value(field.value()));
        return map;
    }
};

} // namespace

Expected<QJsonObject> encodeFields(const QVariantMap &fields,
                                   const std::optional<QDateTime> &serverTime)
{
    Encoder encoder {serverTime, {}};
    QJsonObject encoded = encoder.fields(fields);
    if (!encoder.error.isEmpty())
        return Expected<QJsonObject>::failure(encoder.error);
    return encoded;
}

Expected<QVariantMap> decodeFields(const QJsonObject &fields)
{
    Decoder decoder;
    QVariantMap decoded = decoder.fields(fields);
    if (!decoder.error.isEmpty())
        return Expected<QVariantMap>::failure(decoder.error);
    return decoded;
}

std::optional<qint64> timestampMSecs(const QJsonObject &typedValue)
{
    const QJsonValue text = typedValue.value(timestampValue);
    if (typedValue.size() != 1 || !text.isString())
        return std::nullopt;
    const auto instant = parseIso8601(text.toString());
    // A timestamp is an instant: text without a zone would depend on this machine's zone.
    if (!instant || instant->timeSpec() != Qt::UTC)
        return std::nullopt;
    return instant->toMSecsSinceEpoch();
}

QString randomDocumentId()
{
    // std::size also counts the terminating null, so 63 - 1 = 62, and bounded(62) yields indices 0
    // to 61, never the null.
    static constexpr char16_t alphabet[]
        = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int alphabetSize = int(std::size(alphabet)) - 1;
    QString id(20, Qt::Uninitialized);
    for (QChar &character : id)
        character = alphabet[QRandomGenerator::system()->bounded(alphabetSize)];
    return id;
}

} // namespace Tillbook
