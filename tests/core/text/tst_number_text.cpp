/*
 * Table-driven checks of three number formatters. shortestDecimal prints the shortest text that
 * reads back as the same double, twoDecimals rounds the stored double to two places, and
 * formatNumberString trims trailing fractional zeros from an already formatted string.
 */
#include "text/number_text.h"

#include <QTest>

#include <limits>

using namespace Tillbook;

class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortest_data();
    void shortest();
    void twoDecimalsRounding_data();
    void twoDecimalsRounding();
    void trailingZeros_data();
    void trailingZeros();
};

void TestNumberText::shortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Whole values keep one fractional zero, and negative zero below loses its sign.
    QTest::newRow("whole") << 2.0 << QStringLiteral("2.0");
    QTest::newRow("half") << 0.5 << QStringLiteral("0.5");
    QTest::newRow("two places") << 12.25 << QStringLiteral("12.25");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0.0");
    QTest::newRow("negative") << -3.5 << QStringLiteral("-3.5");
    // The shortest text for this sum shows its binary error; a shorter text would not read back as
    // the same double.
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
    // Fixed notation holds up to 1e20 and an exponent is used from 1e21; small values switch the
    // same way at 1e-7.
    QTest::newRow("1e20 stays fixed") << 1e20 << QStringLiteral("100000000000000000000.0");
    QTest::newRow("1e21") << 1e21 << QStringLiteral("1e+21");
    QTest::newRow("1.5e22") << 1.5e22 << QStringLiteral("1.5e+22");
    QTest::newRow("1e-6 stays fixed") << 1e-6 << QStringLiteral("0.000001");
    QTest::newRow("1e-7") << 1e-7 << QStringLiteral("1e-7");
    QTest::newRow("-2.5e-10") << -2.5e-10 << QStringLiteral("-2.5e-10");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("NaN");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << QStringLiteral("Infinity");
}

void TestNumberText::shortest()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(shortestDecimal(value), text);
    // Non-finite rows skip the read-back check, since NaN never compares equal to itself.
    if (qIsFinite(value))
        QCOMPARE(text.toDouble(), value); // reads back as the same double
}

void TestNumberText::twoDecimalsRounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Exact binary halves such as 0.125 and 0.375 round away from zero, for both signs.
    QTest::newRow("0.125 tie away from zero") << 0.125 << QStringLiteral("0.13");
    QTest::newRow("-0.125 tie away from zero") << -0.125 << QStringLiteral("-0.13");
    QTest::newRow("0.375 tie") << 0.375 << QStringLiteral("0.38");
    QTest::newRow("2.5 exact") << 2.5 << QStringLiteral("2.50");
    // Rounding acts on the stored double, not the written decimal: 1.005 and 2.675 are held just
    // under the tie and round down, while 1.135 is held just over it and rounds up.
    QTest::newRow("1.005 is below the tie") << 1.005 << QStringLiteral("1.00");
    QTest::newRow("2.675 is below the tie") << 2.675 << QStringLiteral("2.67");
    QTest::newRow("1.135 is above the tie") << 1.135 << QStringLiteral("1.14");
    QTest::newRow("1.115 is below the tie") << 1.115 << QStringLiteral("1.11");
    QTest::newRow("0.3 from 0.1 x 3") << 0.1 * 3 << QStringLiteral("0.30");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
    // A value that rounds to zero prints without a minus sign.
    QTest::newRow("tiny negative") << -0.001 << QStringLiteral("0.00");
    QTest::newRow("large fixed") << 123456789.125 << QStringLiteral("123456789.13");
    // Fixed form gets two decimals up to 1e20, but 1e21 keeps its exponent form with no decimals
    // added.
    QTest::newRow("1e20") << 1e20 << QStringLiteral("100000000000000000000.00");
    QTest::newRow("1e21 uses exponent") << 1e21 << QStringLiteral("1e+21");
    QTest::newRow("1e-7") << 1e-7 << QStringLiteral("0.00");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("NaN");
}

void TestNumberText::twoDecimalsRounding()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(twoDecimals(value), text);
}

void TestNumberText::trailingZeros_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // Zeros after the point are removed, and the point goes too when nothing is left after it.
    QTest::newRow("7.00") << QStringLiteral("7.00") << QStringLiteral("7");
    QTest::newRow("12.50") << QStringLiteral("12.50") << QStringLiteral("12.5");
    QTest::newRow("0.00") << QStringLiteral("0.00") << QStringLiteral("0");
    QTest::newRow("2.0") << QStringLiteral("2.0") << QStringLiteral("2");
    QTest::newRow("100.0 keeps integer zeros") << QStringLiteral("100.0") << QStringLiteral("100");
    QTest::newRow("10.5") << QStringLiteral("10.5") << QStringLiteral("10.5");
    QTest::newRow("0.30") << QStringLiteral("0.30") << QStringLiteral("0.3");
    // Zeros that carry value are never removed.
    QTest::newRow("no point") << QStringLiteral("100") << QStringLiteral("100");
    QTest::newRow("exponent") << QStringLiteral("1e+30") << QStringLiteral("1e+30");
    QTest::newRow("small exponent") << QStringLiteral("1e-10") << QStringLiteral("1e-10");
    QTest::newRow("NaN") << QStringLiteral("NaN") << QStringLiteral("NaN");
}

void TestNumberText::trailingZeros()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QCOMPARE(formatNumberString(input), output);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
