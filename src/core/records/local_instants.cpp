/*
 * Turns local date-times into epoch milliseconds using one cached UTC offset per Julian day. Other
 * time specs, invalid values and days with an unsteady offset go through Qt's own conversion.
 */
#include "local_instants.h"

namespace Tillbook {

namespace {

constexpr qint64 msecsPerDay = 24 * 3600 * 1000;

std::optional<int> steadyOffsetOf(QDate day)
{
    const QDateTime start(day, QTime(0, 0));
    const QDateTime end(day, QTime(23, 59, 59, 999));
    // A start in a skipped hour is moved by Qt: such a day is converted value by value.
    if (start.time() != QTime(0, 0) || start.offsetFromUtc() != end.offsetFromUtc())
        return std::nullopt;
    return start.offsetFromUtc();
}

} // namespace

qint64 LocalInstants::msecsSinceEpoch(const QDateTime &dateTime)
{
    if (dateTime.timeSpec() != Qt::LocalTime || !dateTime.isValid())
        return dateTime.toMSecsSinceEpoch();
    const QDate day = dateTime.date();
    auto offset = m_dayOffsets.constFind(day.toJulianDay());
    // Unsteady days are cached as empty too, so each day is checked only once.
    if (offset == m_dayOffsets.constEnd())
        offset = m_dayOffsets.insert(day.toJulianDay(), steadyOffsetOf(day));
    if (!*offset)
        return dateTime.toMSecsSinceEpoch();
    static const qint64 epochDay = QDate(1970, 1, 1).toJulianDay();
    // The wall clock is counted as if it were UTC and then shifted: 1970-01-02 01:00 at offset
    // +3600 gives 90 000 000 − 3 600 000 = 86 400 000.
    const qint64 wallClock
        = (day.toJulianDay() - epochDay) * msecsPerDay + dateTime.time().msecsSinceStartOfDay();
    return wallClock - qint64(**offset) * 1000;
}

} // namespace Tillbook
