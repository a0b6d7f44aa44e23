/*
 * Exercises the session layer's small pieces with Qt Test. A value notifier must signal only when
 * its value actually differs. A pulse notifier signals twice and ends back at zero. A manual clock
 * holds a fixed instant, read in the process time zone, and moves only when advanced. The system
 * clock is checked against Qt's own wall time.
 */
#include "session/clock.h"
#include "session/notifier.h"
#include "session/session.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tillbook;

class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notifierTellsOnlyOnChange();
    void pulseLeavesValue();
    void manualClockFixesInstantAndZone_data();
    void manualClockFixesInstantAndZone();
    void systemClockMoves();
};

void TestSession::notifierTellsOnlyOnChange()
{
    Notifier<bool> isDark(true);
    // The spy counts emissions of the changed signal. Setting the value already held must leave
    // the count at zero, so only the switch to false adds one.
    QSignalSpy spy(&isDark, &NotifierSignals::changed);
    isDark.setValue(true);
    QCOMPARE(spy.size(), 0);
    isDark.setValue(false);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(isDark.value(), false);

    Session session;
    QVERIFY(session.isDark.value()); // dark theme by default
    QCOMPARE(session.currentLanguage, QStringLiteral("none"));
    QCOMPARE(session.languageController.currentLocale.value(), QStringLiteral("en"));
}

void TestSession::pulseLeavesValue()
{
    PulseNotifier counter;
    QList<int> heard;
    // The lambda reads the notifier at each emission, so the list records the value seen during
    // each of the two signals a pulse sends: 1, then 0.
    connect(&counter, &NotifierSignals::changed, this, [&] { heard.append(counter.value()); });
    counter.pulse();
    QCOMPARE(heard, QList<int>({1, 0}));
    QCOMPARE(counter.value(), 0);
}

void TestSession::manualClockFixesInstantAndZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("instant");
    QTest::addColumn<QString>("localText");
    // Local time follows the zone's offset of the day: +1 in winter, +2 in summer for Paris.
    QTest::newRow("Paris winter") << QByteArray("Europe/Paris") << qint64(1706745600000)
                                  << QStringLiteral("2024-02-01 01:00");
    QTest::newRow("Paris summer") << QByteArray("Europe/Paris") << qint64(1719792000000)
                                  << QStringLiteral("2024-07-01 02:00");
    QTest::newRow("Santiago") << QByteArray("America/Santiago") << qint64(1719792000000)
                              << QStringLiteral("2024-06-30 20:00");
    QTest::newRow("UTC") << QByteArray("UTC") << qint64(0) << QStringLiteral("1970-01-01 00:00");
}

void TestSession::manualClockFixesInstantAndZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, instant);
    QFETCH(QString, localText);
    // The zone is set for the whole process, so the earlier TZ is kept here and put back at the
    // end for later rows and tests.
    const QByteArray previous = qgetenv("TZ");
    ManualClock::setProcessTimeZone(zone);
    ManualClock clock(instant);
    QCOMPARE(clock.currentMSecsSinceEpoch(), instant);
    QCOMPARE(clock.currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), localText);
    QCOMPARE(clock.currentDateTime().timeSpec(), Qt::LocalTime);
    QCOMPARE(clock.currentDateTimeUtc().timeSpec(), Qt::UTC);
    // 60 × 60 × 1000 = 3600000 ms, one hour, added exactly to the fixed instant.
    clock.advance(60 * 60 * 1000);
    QCOMPARE(clock.currentMSecsSinceEpoch(), instant + 3600000);
    ManualClock::setProcessTimeZone(previous);
}

void TestSession::systemClockMoves()
{
    SystemClock clock;
    // Qt's time is taken first, so the clock's reading can only be equal or later.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = clock.currentMSecsSinceEpoch();
    QVERIFY(now >= before);
    QVERIFY(now - before < 60000);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
