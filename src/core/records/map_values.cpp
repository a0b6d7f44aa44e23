#include "map_values.h"

#include "iso8601.h"

#include <cmath>

namespace Tillbook {

namespace {

bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

double toDouble(const QVariant &value)
{
    // Null or invalid values read as 0; a text is trimmed and parsed, and an unparsable, infinite
    // or NaN result also gives 0: " 2.5 " gives 2.5 and "abc" gives 0.
    if (!value.isValid() || value.isNull())
        return 0.0;
    bool parsed = true;
    const double number
        = isNumberType(value) ? value.toDouble() : value.toString().trimmed().toDouble(&parsed);
    return parsed && std::isfinite(number) ? number : 0.0;
}

std::optional<double> finiteNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    bool parsed = isNumberType(value);
    double number = 0.0;
    if (parsed)
        number = value.toDouble();
    else if (value.typeId() == QMetaType::QString)
        number = value.toString().trimmed().toDouble(&parsed);
    if (!parsed || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QVariant serverTimestampMarker()
{
    return QVariant::fromValue(ServerTimestamp {});
}

bool isServerTimestampMarker(const QVariant &value)
{
    // The check is on the metatype only, so any ServerTimestamp value counts.
    return value.metaType() == QMetaType::fromType<ServerTimestamp>();
}

MapReader::MapReader(const QVariantMap &map, QString recordName)
    : m_map(map)
    , m_recordName(std::move(recordName))
{ }

bool MapReader::has(const QString &key) const
{
    const auto found = m_map.constFind(key);
    // A null value counts as absent, so the readers that take a fallback use it for a null key as
    // for a missing one.
    return found != m_map.constEnd() && found->isValid() && !found->isNull();
}

void MapReader::fail(const QString &message)
{
    // Only the first message is kept, so the error names the first field that went wrong.
    if (m_error.isEmpty())
        m_error = message;
}

void MapReader::failType(const QString &key, const char *expected)
{
    // A missing or null key is reported as missing; a value of the wrong type is reported with the
    // type that was expected.
    if (!has(key))
        fail(QStringLiteral("%1: required key \"%2\" is missing").arg(m_recordName, key));
    else
        fail(QStringLiteral("%1: key \"%2\" must hold %3")
                 .arg(m_recordName, key, QLatin1StringView(expected)));
}

QString MapReader::requiredText(const QString &key)
{
    const QVariant value = m_map.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    failType(key, "a text");
    return {};
}

std::optional<QString> MapReader::optionalText(const QString &key)
{
    if (!has(key))
        return std::nullopt;
    return requiredText(key);
}

QString MapReader::textOr(const QString &key, const QString &fallback)
{
    if (!has(key))
        return fallback;
    return requiredText(key);
}

bool MapReader::requiredBool(const QString &key)
{
    const QVariant value = m_map.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    failType(key, "true or false");
    return false;
}

bool MapReader::boolOr(const QString &key, bool fallback)
{
    if (!has(key))
        return fallback;
    return requiredBool(key);
}

// Unlike the text and flag readers, a missing or null key reads as 0 here, because finiteNumber
// gives 0 for it.
double MapReader::number(const QString &key)
{
    if (const std::optional<double> value = finiteNumber(m_map.value(key)))
        return *value;
    failType(key, "a finite number");
    return 0.0;
}

QDateTime MapReader::requiredIsoDateTime(const QString &key)
{
    const QString text = requiredText(key);
    if (!ok())
        return {};
    if (const auto dateTime = parseIso8601(text))
        return *dateTime;
    fail(QStringLiteral("%1: key \"%2\" is not an ISO 8601 date-time: \"%3\"")
             .arg(m_recordName, key, text));
    return {};
}

QDateTime MapReader::requiredTimestamp(const QString &key)
{
    const QVariant value = m_map.value(key);
    // A valid QDateTime is taken as it stands and a text is parsed as ISO 8601; an invalid
    // QDateTime fails as the wrong type.
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime();
    if (value.typeId() == QMetaType::QString)
        return requiredIsoDateTime(key);
    failType(key, "a timestamp");
    return {};
}

QVariantList MapReader::requiredList(const QString &key)
{
    const QVariant value = m_map.value(key);
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    // A string list is widened to a list of texts, so callers handle only one list type.
    if (value.typeId() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString &text : value.toStringList())
            list.append(text);
        return list;
    }
    failType(key, "a list");
    return {};
}

} // namespace Tillbook
