#pragma once

#include "records/enum_names.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace Tillbook {

class Clock;

// The named periods the dashboard offers, in the order it offers them. The value names are the
// texts exchanged with the period chooser.
enum class TimeRangeOption {
    thisWeek,
    today,
    yesterday,
    last7Days,
    last14Days,
    last30Days,
    thisMonth,
    lastMonth,
};

template<>
struct EnumTraits<TimeRangeOption>
{
    static constexpr std::string_view typeName = "TimeRangeOption";
    static constexpr std::array<std::string_view, 8> names
        = {"thisWeek",   "today",      "yesterday", "last7Days",
           "last14Days", "last30Days", "thisMonth", "lastMonth"};
};

// A period: its first and last instants (local time) and every calendar day it touches, from
// the day of start to the day of end, each once, in increasing order, as "yyyy-MM-dd".
struct AllDateInRange
{
    QDateTime start;
    QDateTime end;
    QStringList days;

    bool operator==(const AllDateInRange &) const = default;
};

// The period of a value name of TimeRangeOption at the clock's current local time. Any other
// text gives the period from the start of today until now.
AllDateInRange getDateRange(QStringView name, const Clock &clock);
AllDateInRange getDateRange(TimeRangeOption option, const Clock &clock);

// Every calendar day from `first` to `last`, both included, as "yyyy-MM-dd"; none when `last`
// comes before `first`.
QStringList daysBetween(const QDate &first, const QDate &last);

// The first instant of the calendar day of `dateTime`, in its own time representation. Where a
// daylight-saving jump skips midnight (America/Santiago) the day starts at 01:00.
QDateTime startOfDay(const QDateTime &dateTime);
// The same calendar day at 23:59:59.999, in the same time representation.
QDateTime endOfDay(const QDateTime &dateTime);

// "dd/MM/yyyy HH:mm" of the local time of `dateTime`: "05/07/2024 14:07".
QString formatDateTime(const QDateTime &dateTime);

// The local calendar day of an instant, whatever representation the date-time was read in
// (tickets from the cloud carry UTC date-times).
inline QDate localDate(const QDateTime &dateTime)
{
    return dateTime.timeSpec() == Qt::LocalTime ? dateTime.date() : dateTime.toLocalTime().date();
}

} // namespace Tillbook
