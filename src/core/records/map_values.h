#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace Tillbook {

// Reads a loosely typed number, as typed text is read: absent or null gives 0, a real or an
// integer its value, anything else its text form parsed as a real number (0 when it does not
// parse). Never a number that is not finite: NaN and infinities give 0 too.
double toDouble(const QVariant &value);

// A number from a stored record (a box line, a cloud document): absent or null gives 0, a
// finite real or integer its value, a text holding one finite decimal number that number
// (numbers kept as text by other writers). Anything else (NaN, infinities, booleans, lists,
// maps, "12abc") is no number.
std::optional<double> finiteNumber(const QVariant &value);

// Placeholder that toMap writes where the cloud must put its own server time ("updatedAt").
// The cloud layer recognises it and turns it into a server timestamp; it never reaches storage.
struct ServerTimestamp
{
    bool operator==(const ServerTimestamp &) const = default;
};

QVariant serverTimestampMarker();

// An optional field as a map value: the value itself, or null when absent.
template<typename T>
QVariant nullable(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}
bool isServerTimestampMarker(const QVariant &value);

// Reads the fields of one map for fromMap. The first problem met is kept as a clear message
// naming the key; the record code checks ok() once and builds nothing when it is false.
class MapReader
{
public:
    MapReader(const QVariantMap &map, QString recordName);

    QString requiredText(const QString &key);
    std::optional<QString> optionalText(const QString &key);
    QString textOr(const QString &key, const QString &fallback);
    bool requiredBool(const QString &key);
    bool boolOr(const QString &key, bool fallback);
    // A finite number (finiteNumber); anything else fails the record, naming the key.
    double number(const QString &key);
    // The lenient reading (toDouble), only for values a person typed.
    double lenientNumber(const QString &key) const { return toDouble(m_map.value(key)); }
    QDateTime requiredIsoDateTime(const QString &key);
    // A cloud timestamp: a date-time value, or its ISO 8601 text in imported files.
    QDateTime requiredTimestamp(const QString &key);
    QVariantList requiredList(const QString &key);

    template<typename Enum>
    Enum requiredEnum(const QString &key);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    void fail(const QString &message);
    const QVariantMap &map() const { return m_map; }

private:
    bool has(const QString &key) const;
    void failType(const QString &key, const char *expected);

    const QVariantMap &m_map;
    QString m_recordName;
    QString m_error;
};

// Stores `message` in `*error` when the caller asked for it.
inline void reportError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

} // namespace Tillbook

Q_DECLARE_METATYPE(Tillbook::ServerTimestamp)

#include "enum_names.h"

namespace Tillbook {

template<typename Enum>
Enum MapReader::requiredEnum(const QString &key)
{
    const QString name = requiredText(key);
    if (!ok())
        return Enum {};
    if (const auto value = enumFromName<Enum>(name))
        return *value;
    fail(QStringLiteral("%1: \"%2\" is not a %3 value (key \"%4\")")
             .arg(m_recordName, name,
                  QString::fromLatin1(EnumTraits<Enum>::typeName.data(),
                                      qsizetype(EnumTraits<Enum>::typeName.size())),
                  key));
    return Enum {};
}

} // namespace Tillbook
