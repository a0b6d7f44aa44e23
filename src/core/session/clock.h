#pragma once

#include <QDateTime>

namespace Tillbook {

// Every "now" of the program goes through a Clock, so ids, date ranges and daylight-saving
// cases can be tested with a clock that stands still.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual qint64 currentMSecsSinceEpoch() const = 0;

    QDateTime currentDateTimeUtc() const
    {
        return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::UTC);
    }
    // Local time of the process's time zone.
    QDateTime currentDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch(), Qt::LocalTime);
    }
};

class SystemClock final : public Clock
{
public:
    qint64 currentMSecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

// A clock that stands at a chosen instant until moved. It can also fix the process's time
// zone (an IANA name such as "Europe/Paris"), which local date-times follow.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 msecsSinceEpoch = 0)
        : m_msecs(msecsSinceEpoch)
    { }
    explicit ManualClock(const QDateTime &instant)
        : m_msecs(instant.toMSecsSinceEpoch())
    { }

    qint64 currentMSecsSinceEpoch() const override { return m_msecs; }

    void setInstant(const QDateTime &instant) { m_msecs = instant.toMSecsSinceEpoch(); }
    void setMSecsSinceEpoch(qint64 msecs) { m_msecs = msecs; }
    void advance(qint64 milliseconds) { m_msecs += milliseconds; }

    // Sets TZ for the whole process; local date-times made afterwards use that zone. An empty
    // name goes back to the system's zone.
    static void setProcessTimeZone(const QByteArray &ianaId);

private:
    qint64 m_msecs;
};

} // namespace Tillbook
