/*
 * Tests getDateRange, which turns a period name or a TimeRangeOption plus a clock into a start, an
 * end and the list of calendar days they cover; it also tests startOfDay, endOfDay and
 * formatDateTime. Each test sets the process time zone through ManualClock::setProcessTimeZone and
 * builds wall times in that zone with localAt. getDateRange then gets a ManualClock fixed at that
 * instant. init saves TZ and cleanup restores it, so one row's zone does not carry into the next
 * test. Paris and Santiago are used for their clock changes, one at night and one at midnight.
 */
#include "reports/date_range.h"
#include "session/clock.h"

#include <QTest>

#include <ctime>

using namespace Tillbook;

namespace {

// One wall-clock layout both builds the inputs and formats the results, so comparisons see local
// readings only and ignore offsets.
const QString wallFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime localAt(const QString &wallTime)
{
    // With no zone given, fromString yields a local date-time in whatever zone is current, so this
    // must run after the zone is set.
    return QDateTime::fromString(wallTime, wallFormat);
}

// The days must be every calendar day from the day of start to the day of end, each once.
QString dayListProblem(const AllDateInRange &range)
{
    // Returns empty text when the list is right, otherwise a message for QVERIFY2. Days are
    // compared as yyyy-MM-dd text, one day at a time from the start's date, and the last entry
    // must be the end's date. This catches both gaps and lists that stop early.
    if (range.days.isEmpty())
        return QStringLiteral("no days");
    QDate expected = range.start.date();
    for (const QString &day : range.days) {
        if (day != expected.toString(QStringLiteral("yyyy-MM-dd")))
            return QStringLiteral("%1 where %2 was due in %3")
                .arg(day, expected.toString(Qt::ISODate), range.days.join(u' '));
        expected = expected.addDays(1);
    }
    if (range.days.constLast() != range.end.date().toString(Qt::ISODate))
        return QStringLiteral("the list ends before the day of end: ") + range.days.join(u' ');
    return {};
}

} // namespace

class TestDateRange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function; an empty saved value means TZ was not set.
    void init() { m_previousZone = qgetenv("TZ"); }
    void cleanup();

    void periods_data();
    void periods();
    void everyOptionCoversWholeDaysAcrossClockChanges_data();
    void everyOptionCoversWholeDaysAcrossClockChanges();
    void dayUtilities_data();
    void dayUtilities();
    void formatDateTimeShowsLocalTime();

private:
    QByteArray m_previousZone;
};

void TestDateRange::cleanup()
{
    // With no saved zone, TZ is removed and tzset rereads it. Otherwise the saved zone is put back
    // the same way the tests set one.
    if (m_previousZone.isEmpty()) {
        qunsetenv("TZ");
        ::tzset();
    } else {
        ManualClock::setProcessTimeZone(m_previousZone);
    }
}

// Each row holds a zone, the current wall time, a period name, the expected start and end as wall
// text, and a day count. Weeks start on Monday. Periods that include today end at now, and today
// and yesterday end at 23:59:59. lastNDays start N−1 days before now at the same wall time, so
// they cover N days. An unknown name, or a name in the wrong case, falls back to today from
// midnight until now.
void TestDateRange::periods_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("dayCount");

    const QByteArray paris("Europe/Paris");
    const QByteArray santiago("America/Santiago");
    auto row = [](const char *name, const QByteArray &zone, const char *now, const char *period,
                  const char *start, const char *end, int days) {
        QTest::newRow(name) << zone << QString::fromLatin1(now) << QString::fromLatin1(period)
                            << QString::fromLatin1(start) << QString::fromLatin1(end) << days;
    };
    row("Wednesday, this week", paris, "2024-05-15 10:00:00", "thisWeek", "2024-05-13 00:00:00",
        "2024-05-15 10:00:00", 3);
    row("Monday, this week", paris, "2024-05-13 08:30:00", "thisWeek", "2024-05-13 00:00:00",
        "2024-05-13 08:30:00", 1);
    row("Sunday, this week", paris, "2024-05-19 18:00:00", "thisWeek", "2024-05-13 00:00:00",
        "2024-05-19 18:00:00", 7);
    row("first of the month, this month", paris, "2024-05-01 09:00:00", "thisMonth",
        "2024-05-01 00:00:00", "2024-05-01 09:00:00", 1);
    row("today", paris, "2024-05-15 10:00:00", "today", "2024-05-15 00:00:00",
        "2024-05-15 23:59:59", 1);
    row("yesterday", paris, "2024-05-15 10:00:00", "yesterday", "2024-05-14 00:00:00",
        "2024-05-14 23:59:59", 1);
    row("1 January, last month", paris, "2025-01-01 00:30:00", "lastMonth", "2024-12-01 00:00:00",
        "2024-12-31 23:59:59", 31);
    row("1 March of a leap year, last month", paris, "2024-03-01 12:00:00", "lastMonth",
        "2024-02-01 00:00:00", "2024-02-29 23:59:59", 29);
    row("last 7 days at 00:05", paris, "2024-05-15 00:05:00", "last7Days", "2024-05-09 00:05:00",
        "2024-05-15 00:05:00", 7);
    row("last 14 days", paris, "2024-05-15 16:20:00", "last14Days", "2024-05-02 16:20:00",
        "2024-05-15 16:20:00", 14);
    row("last 30 days", paris, "2024-05-15 16:20:00", "last30Days", "2024-04-16 16:20:00",
        "2024-05-15 16:20:00", 30);
    row("unknown name: today until now", paris, "2024-05-15 10:00:00", "nextYear",
        "2024-05-15 00:00:00", "2024-05-15 10:00:00", 1);
    row("value names are case-sensitive", paris, "2024-05-15 10:00:00", "LASTMONTH",
        "2024-05-15 00:00:00", "2024-05-15 10:00:00", 1);

    // Paris puts its clocks forward on 31 March 2024 (23-hour day) and back on 27 October
    // (25-hour day). Counting fixed numbers of seconds lands on 23:00 or 01:00 there.
    row("Paris, yesterday was 23 hours long", paris, "2024-04-01 10:00:00", "yesterday",
        "2024-03-31 00:00:00", "2024-03-31 23:59:59", 1);
    row("Paris, yesterday was 25 hours long", paris, "2024-10-28 10:00:00", "yesterday",
        "2024-10-27 00:00:00", "2024-10-27 23:59:59", 1);
    row("Paris, last 7 days over the spring change", paris, "2024-04-05 00:30:00", "last7Days",
        "2024-03-30 00:30:00", "2024-04-05 00:30:00", 7);
    // Six days before 02:30 is 02:30 on the day the clocks go forward, a time that does not exist,
    // so the start lands on 03:30.
    row("Paris, last 7 days from a skipped hour", paris, "2024-04-06 02:30:00", "last7Days",
        "2024-03-31 03:30:00", "2024-04-06 02:30:00", 7);
    row("Paris, last 30 days over the autumn change", paris, "2024-11-10 12:00:00", "last30Days",
        "2024-10-12 12:00:00", "2024-11-10 12:00:00", 30);
    row("Paris, last month holds both changes", paris, "2024-11-01 08:00:00", "lastMonth",
        "2024-10-01 00:00:00", "2024-10-31 23:59:59", 31);

    // Santiago changes at midnight: 8 September 2024 starts at 01:00, and 6 April 2024 has
    // its last hour twice.
    row("Santiago, today starts at 01:00", santiago, "2024-09-08 12:00:00", "today",
        "2024-09-08 01:00:00", "2024-09-08 23:59:59", 1);
    row("Santiago, yesterday started at 01:00", santiago, "2024-09-09 10:00:00", "yesterday",
        "2024-09-08 01:00:00", "2024-09-08 23:59:59", 1);
    row("Santiago, yesterday was 25 hours long", santiago, "2024-04-07 10:00:00", "yesterday",
        "2024-04-06 00:00:00", "2024-04-06 23:59:59", 1);
    row("Santiago, this week on the Sunday of the change", santiago, "2024-09-08 12:00:00",
        "thisWeek", "2024-09-02 00:00:00", "2024-09-08 12:00:00", 7);
    // Six days back is 00:05 on the day whose midnight is skipped, so the start moves to 01:05.
    row("Santiago, last 7 days from a midnight that was skipped", santiago, "2024-09-14 00:05:00",
        "last7Days", "2024-09-08 01:05:00", "2024-09-14 00:05:00", 7);
    row("Santiago, last 14 days at 00:05", santiago, "2024-09-10 00:05:00", "last14Days",
        "2024-08-28 00:05:00", "2024-09-10 00:05:00", 14);
    row("Santiago, last month", santiago, "2024-10-01 00:00:00", "lastMonth", "2024-09-01 00:00:00",
        "2024-09-30 23:59:59", 30);
}

void TestDateRange::periods()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, period);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, dayCount);

    ManualClock::setProcessTimeZone(zone);
    const QDateTime instant = localAt(now);
    QVERIFY(instant.isValid());
    const ManualClock clock(instant);
    const AllDateInRange range = getDateRange(period, clock);

    QCOMPARE(range.start.toString(wallFormat), start);
    QCOMPARE(range.end.toString(wallFormat), end);
    // The start must be local time, not UTC or a fixed offset.
    QCOMPARE(range.start.timeSpec(), Qt::LocalTime);
    QCOMPARE(range.days.size(), dayCount);
    const QString problem = dayListProblem(range);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestDateRange::everyOptionCoversWholeDaysAcrossClockChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("firstDay");
    QTest::newRow("Paris, spring") << QByteArray("Europe/Paris") << QDate(2024, 3, 24);
    QTest::newRow("Paris, autumn") << QByteArray("Europe/Paris") << QDate(2024, 10, 20);
    QTest::newRow("Santiago, spring") << QByteArray("America/Santiago") << QDate(2024, 9, 1);
    QTest::newRow("Santiago, autumn") << QByteArray("America/Santiago") << QDate(2024, 3, 31);
}

// Every period, for every quarter of an hour of two weeks around a change of the clocks: the
// start is on the day the period names and the days are each calendar day once.
void TestDateRange::everyOptionCoversWholeDaysAcrossClockChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, firstDay);
    ManualClock::setProcessTimeZone(zone);
    // For each option that looks back, how many days before today its start date must fall.
    // last7Days starts 6 days back, so today makes the seventh day.
    const QList<std::pair<TimeRangeOption, int>> lookBack = {{TimeRangeOption::yesterday, 1},
                                                             {TimeRangeOption::last7Days, 6},
                                                             {TimeRangeOption::last14Days, 13},
                                                             {TimeRangeOption::last30Days, 29}};
    // The clock moves in real milliseconds, 15 minutes at a time, up to the start of the day 14
    // days later. A 23-hour day thus gets 92 samples and a 25-hour day gets 100.
    ManualClock clock(firstDay.startOfDay());
    const qint64 last = firstDay.addDays(14).startOfDay().toMSecsSinceEpoch();
    for (; clock.currentMSecsSinceEpoch() < last; clock.advance(15 * 60 * 1000)) {
        const QDate today = clock.currentDateTime().date();
        // Every option is reached by its index from 0 up to enumCount, which relies on the options
        // being numbered from 0 without gaps.
        for (std::size_t index = 0; index < enumCount<TimeRangeOption>(); ++index) {
            const auto option = TimeRangeOption(index);
            const AllDateInRange range = getDateRange(option, clock);
            const QString where
                = clock.currentDateTime().toString(wallFormat) + u' ' + enumName(option);
            const QString problem = dayListProblem(range);
            QVERIFY2(problem.isEmpty(), qPrintable(where + u": " + problem));
            QVERIFY2(range.start <= range.end, qPrintable(where));
            for (const auto &[looking, days] : lookBack) {
                if (looking == option)
                    QVERIFY2(range.start.date() == today.addDays(-days), qPrintable(where));
            }
        }
    }
}

// Expected values carry their offset, so a start or end on the wrong side of a change shows up
// even when the wall reading matches.
void TestDateRange::dayUtilities_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("startOfDay");
    QTest::addColumn<QString>("endOfDay");
    QTest::newRow("1 March 08:00")
        << QByteArray("Europe/Paris") << QStringLiteral("2024-03-01 08:00:00")
        << QStringLiteral("2024-03-01T00:00:00.000+01:00")
        << QStringLiteral("2024-03-01T23:59:59.999+01:00");
    // The hour before midnight happens twice: the end of the day is after both.
    QTest::newRow("Santiago, 25-hour day")
        << QByteArray("America/Santiago") << QStringLiteral("2024-04-06 12:00:00")
        << QStringLiteral("2024-04-06T00:00:00.000-03:00")
        << QStringLiteral("2024-04-06T23:59:59.999-04:00");
    // Midnight does not exist on this day, so the day starts at 01:00 under the new offset.
    QTest::newRow("Santiago, no midnight")
        << QByteArray("America/Santiago") << QStringLiteral("2024-09-08 12:00:00")
        << QStringLiteral("2024-09-08T01:00:00.000-03:00")
        << QStringLiteral("2024-09-08T23:59:59.999-03:00");
}

void TestDateRange::dayUtilities()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, given);
    QFETCH(QString, startOfDay);
    QFETCH(QString, endOfDay);
    ManualClock::setProcessTimeZone(zone);
    const QDateTime dateTime = localAt(given);
    auto withOffset = [](const QDateTime &value) {
        // Converting to a fixed offset equal to the current one keeps the instant, but makes the
        // ISO text carry the offset.
        return value.toOffsetFromUtc(value.offsetFromUtc()).toString(Qt::ISODateWithMs);
    };
    QCOMPARE(withOffset(Tillbook::startOfDay(dateTime)), startOfDay);
    QCOMPARE(withOffset(Tillbook::endOfDay(dateTime)), endOfDay);
}

void TestDateRange::formatDateTimeShowsLocalTime()
{
    ManualClock::setProcessTimeZone("Europe/Paris");
    // The format is dd/MM/yyyy HH:mm and the seconds are dropped, not rounded: 14:07:59 shows as
    // 14:07. Below, 23:30 UTC plus Paris's winter hour gives 00:30 on the next day.
    QCOMPARE(formatDateTime(QDateTime(QDate(2024, 7, 5), QTime(14, 7, 59), Qt::LocalTime)),
             QStringLiteral("05/07/2024 14:07"));
    // A date-time read in UTC (a cloud document) shows the shop's local time.
    QCOMPARE(formatDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 30), Qt::UTC)),
             QStringLiteral("01/01/2025 00:30"));
}

QTEST_GUILESS_MAIN(TestDateRange)
#include "tst_date_range.moc"
