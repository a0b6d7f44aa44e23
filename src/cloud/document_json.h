#pragma once

#include "records/expected.h"

#include <QDateTime>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace Tillbook {

// Document fields as typed JSON, one object per value naming its type ({"stringValue": ...},
// {"integerValue": "12"}, {"doubleValue": 2.5}, {"booleanValue": true}, {"nullValue": null},
// {"timestampValue": "2024-05-01T10:00:00.123Z"}, {"arrayValue": {"values": [...]}},
// {"mapValue": {"fields": {...}}}). Plain JSON loses the difference between 3 and 3.0 and
// between a date-time and its text; this form keeps both, and is the wire form of the hosted
// document database too. Integers are text so that 64-bit values survive.

// Encodes `fields`. A server-timestamp marker becomes `serverTime`; with no server time given,
// a marker is an error. Values of other types than the record map forms use are refused.
Expected<QJsonObject> encodeFields(const QVariantMap &fields,
                                   const std::optional<QDateTime> &serverTime);
// The inverse: timestamps come back as UTC QDateTime, integers as qint64, reals as double.
Expected<QVariantMap> decodeFields(const QJsonObject &fields);

// The milliseconds of a timestamp value's text, or nothing when it is not one.
std::optional<qint64> timestampMSecs(const QJsonObject &typedValue);

} // namespace Tillbook
