#pragma once

#include <QDateTime>
#include <QHash>

#include <optional>

namespace Tillbook {

// Turns many local date-times into instants (milliseconds since the epoch), as
// QDateTime::toMSecsSinceEpoch() does, without asking the C library's zone rules for each one:
// the offset from UTC is asked once per day, and a day in which it changes (or whose start
// falls in a skipped hour) is converted value by value. For indexes over years of tickets.
class LocalInstants
{
public:
    qint64 msecsSinceEpoch(const QDateTime &dateTime);

private:
    // Per Julian day: the offset in seconds, or none when the day needs the exact conversion.
    QHash<qint64, std::optional<int>> m_dayOffsets;
};

} // namespace Tillbook
