#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Tillbook {

// The ISO 8601 text of a date-time as every record map writes it: four-digit year, 'T',
// seconds, a point and three digits of milliseconds, 'Z' only for a UTC date-time
// ("2024-03-05T09:07:02.040" for local time, "2024-03-05T08:07:02.040Z" for UTC).
// Date-times hold milliseconds, so the microsecond digits of the format never appear.
// A date-time with an offset or another zone is written as UTC.
QString toIso8601(const QDateTime &dateTime);

// Reads the ISO 8601 forms the cloud and older files hold: "YYYY-MM-DD" or "YYYYMMDD",
// optionally followed by 'T' or ' ' and "HH", "HH:MM", "HH:MM:SS" or "HHMMSS", an optional
// fraction of a second ('.' or ','; digits past the millisecond are dropped), and an optional
// 'Z' or +HH, +HHMM, +HH:MM offset. Without a zone the result is a local date-time; with one
// it is the same instant in UTC. Anything else, or a calendar date that does not exist,
// gives nothing.
std::optional<QDateTime> parseIso8601(QStringView text);

} // namespace Tillbook
