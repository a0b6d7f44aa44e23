#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Tillbook {

namespace {

QString specialValueText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

// std::to_chars writes exponents with at least two digits ("1e-07"); the program's form has
// no leading zeros in the exponent ("1e-7", "1e+21").
QString exponentForm(double value)
{
    char buffer[64];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    const qsizetype exponent = text.indexOf(QLatin1Char('e'));
    qsizetype firstDigit = exponent + 2; // after 'e' and the sign
    while (firstDigit < text.size() - 1 && text.at(firstDigit) == QLatin1Char('0'))
        text.remove(firstDigit, 1);
    return text;
}

QString fixedForm(double value, std::optional<int> precision)
{
    // 1e21 has 22 integer digits; the precision adds at most a few more.
    char buffer[64];
    const auto written = precision
        ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, *precision)
        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

} // namespace

QString shortestDecimal(double value)
{
    if (!std::isfinite(value))
        return specialValueText(value);
    if (value == 0.0)
        return QStringLiteral("0.0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || magnitude < 1e-6)
        return exponentForm(value);
    QString text = fixedForm(value, std::nullopt);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString twoDecimals(double value)
{
    if (!std::isfinite(value))
        return specialValueText(value);
    if (std::fabs(value) >= 1e21)
        return shortestDecimal(value);
    // A double lies exactly half-way between two hundredths only when it is an odd multiple
    // of 1/8 (x.125, x.375, x.625, x.875). Nudging such a value one step away from zero makes
    // the correctly rounded conversion round it away from zero; every other value is already
    // rounded correctly by to_chars.
    const double eighths = value * 8.0;
    if (eighths == std::trunc(eighths) && std::fmod(std::fabs(eighths), 2.0) == 1.0)
        value
            = std::nextafter(value, std::copysign(std::numeric_limits<double>::infinity(), value));
    QString text = fixedForm(value, 2);
    if (text == QLatin1StringView("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString formatNumberString(const QString &numberText)
{
    const qsizetype point = numberText.indexOf(QLatin1Char('.'));
    if (point < 0 || numberText.contains(QLatin1Char('e')) || numberText.contains(QLatin1Char('E')))
        return numberText;
    qsizetype end = numberText.size();
    while (end > point + 1 && numberText.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == point + 1 && end < numberText.size())
        --end; // zeros removed and nothing left after the point: drop it as well
    return numberText.left(end);
}

} // namespace Tillbook
