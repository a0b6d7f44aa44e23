#include "date_range.h"

#include "session/clock.h"

#include <QTimeZone>

namespace Tillbook {

namespace {

// `time` on `date` in local time. A wall-clock time that a daylight-saving jump skips (02:30 on
// the spring day in Paris, 00:05 in Santiago) does not exist: the result is the instant a clock
// put forward shows it at, on the same day (03:30, 01:05).
QDateTime localWallTime(const QDate &date, const QTime &time)
{
    const QDateTime exact(date, time, Qt::LocalTime);
    if (exact.isValid())
        return exact;
    const QDateTime asUtc(date, time, Qt::UTC);
    // The offset in force before the jump, taken a day earlier.
    const int offsetBefore = asUtc.addDays(-1).toLocalTime().offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(asUtc.toMSecsSinceEpoch() - offsetBefore * 1000LL,
                                          Qt::LocalTime);
}

QDateTime localStartOfDay(const QDate &date)
{
    return date.startOfDay(Qt::LocalTime);
}

// The first instant of `date` in the time representation of `like`.
QDateTime dayStart(const QDate &date, const QDateTime &like)
{
    switch (like.timeSpec()) {
    case Qt::TimeZone:
        return date.startOfDay(like.timeZone());
    case Qt::OffsetFromUTC:
        return date.startOfDay(Qt::OffsetFromUTC, like.offsetFromUtc());
    default:
        return date.startOfDay(like.timeSpec());
    }
}

AllDateInRange range(const QDateTime &start, const QDateTime &end)
{
    return {start, end, daysBetween(start.date(), end.date())};
}

} // namespace

QStringList daysBetween(const QDate &first, const QDate &last)
{
    QStringList days;
    if (!first.isValid() || !last.isValid() || last < first)
        return days;
    days.reserve(first.daysTo(last) + 1);
    for (QDate day = first; day <= last; day = day.addDays(1))
        days.append(day.toString(QStringLiteral("yyyy-MM-dd")));
    return days;
}

AllDateInRange getDateRange(QStringView name, const Clock &clock)
{
    const auto option = enumFromName<TimeRangeOption>(name);
    if (option)
        return getDateRange(*option, clock);
    const QDateTime now = clock.currentDateTime();
    return range(localStartOfDay(now.date()), now);
}

// Periods are counted in calendar days (QDate::addDays) and never in fixed numbers of seconds:
// a day is 23 or 25 hours long when the clocks change, and "now minus 6 × 86400 s" would then
// fall on 23:00 of the day before, giving the list a day too many (or one too few).
AllDateInRange getDateRange(TimeRangeOption option, const Clock &clock)
{
    const QDateTime now = clock.currentDateTime();
    const QDate today = now.date();
    const QDateTime startOfToday = localStartOfDay(today);
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (option) {
    case TimeRangeOption::thisWeek:
        // dayOfWeek counts 1 for Monday to 7 for Sunday.
        return range(localStartOfDay(today.addDays(1 - today.dayOfWeek())), now);
    case TimeRangeOption::today:
        return range(startOfToday, localStartOfDay(today.addDays(1)).addSecs(-1));
    case TimeRangeOption::yesterday:
        return range(localStartOfDay(today.addDays(-1)), startOfToday.addSecs(-1));
    case TimeRangeOption::last7Days:
        return range(localWallTime(today.addDays(-6), now.time()), now);
    case TimeRangeOption::last14Days:
        return range(localWallTime(today.addDays(-13), now.time()), now);
    case TimeRangeOption::last30Days:
        return range(localWallTime(today.addDays(-29), now.time()), now);
    case TimeRangeOption::thisMonth:
        return range(localStartOfDay(firstOfMonth), now);
    case TimeRangeOption::lastMonth:
        return range(localStartOfDay(firstOfMonth.addMonths(-1)),
                     localStartOfDay(firstOfMonth).addSecs(-1));
    }
    return range(startOfToday, now);
}

QDateTime startOfDay(const QDateTime &dateTime)
{
    return dayStart(dateTime.date(), dateTime);
}

// The instant before the next day starts: where the last hour of a day happens twice
// (Santiago's autumn change at midnight) that is after both, and it always exists.
QDateTime endOfDay(const QDateTime &dateTime)
{
    return dayStart(dateTime.date().addDays(1), dateTime).addMSecs(-1);
}

QString formatDateTime(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace Tillbook
