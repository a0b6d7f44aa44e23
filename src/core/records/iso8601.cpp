/*
 * Writes and reads the ISO 8601 texts of record maps. The writer prints a local date-time as it
 * stands and any other as UTC with a 'Z'. The reader walks the text with one shared position that
 * readDigits and consume move forward, so each step starts where the last one stopped, and it
 * refuses any characters left over.
 */
#include "iso8601.h"

#include <QTimeZone>

namespace Tillbook {

namespace {

QString pad(int value, int width)
{
    // Zero-pads in base 10 to at least `width` digits: pad(7, 2) gives "07", and a longer number
    // is not cut.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Reads exactly `count` digits at `position`, advancing it.
std::optional<int> readDigits(QStringView text, qsizetype &position, int count)
{
    // Fails when fewer than `count` characters remain or any of them is not an ASCII digit;
    // `position` moves only once all digits are read.
    if (position + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int index = 0; index < count; ++index) {
        const QChar character = text[position + index];
        if (character < u'0' || character > u'9')
            return std::nullopt;
        value = value * 10 + (character.unicode() - u'0');
    }
    position += count;
    return value;
}

bool consume(QStringView text, qsizetype &position, char16_t character)
{
    if (position < text.size() && text[position] == character) {
        ++position;
        return true;
    }
    return false;
}

} // namespace

QString toIso8601(const QDateTime &dateTime)
{
    const bool local = dateTime.timeSpec() == Qt::LocalTime;
    // UTC, offset and zone date-times are all converted to UTC, so the 'Z' added below is true of
    // them.
    const QDateTime shown = local ? dateTime : dateTime.toUTC();
    const QDate date = shown.date();
    const QTime time = shown.time();
    QString text;
    const int year = date.year();
    // Years outside 0 to 9999 take a sign and six digits, the expanded form parseIso8601 reads
    // back: 12345 gives "+012345", -44 gives "-000044".
    if (year < 0)
        text += QLatin1Char('-') + pad(-year, 6);
    else if (year > 9999)
        text += QLatin1Char('+') + pad(year, 6);
    else
        text += pad(year, 4);
    text += QLatin1Char('-') + pad(date.month(), 2) + QLatin1Char('-') + pad(date.day(), 2)
        + QLatin1Char('T') + pad(time.hour(), 2) + QLatin1Char(':') + pad(time.minute(), 2)
        + QLatin1Char(':') + pad(time.second(), 2) + QLatin1Char('.') + pad(time.msec(), 3);
    if (!local)
        text += QLatin1Char('Z');
    return text;
}

std::optional<QDateTime> parseIso8601(QStringView text)
{
    qsizetype position = 0;
    int sign = 1;
    int yearDigits = 4;
    if (consume(text, position, u'+')) {
        yearDigits = 6;
    } else if (consume(text, position, u'-')) {
        sign = -1;
        yearDigits = 6;
    }
    const auto year = readDigits(text, position, yearDigits);
    if (!year)
        return std::nullopt;
    // The dash after the year fixes the form: "2024-03-05" needs the second dash as well, and
    // "20240305" may have none, so "2024-0305" and "202403-05" both fail.
    const bool extended = consume(text, position, u'-');
    const auto month = readDigits(text, position, 2);
    if (!month || (extended && !consume(text, position, u'-')))
        return std::nullopt;
    const auto day = readDigits(text, position, 2);
    if (!day)
        return std::nullopt;
    const QDate date(sign * *year, *month, *day);
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, millisecond = 0;
    if (consume(text, position, u'T') || consume(text, position, u' ')) {
        const auto hours = readDigits(text, position, 2);
        if (!hours)
            return std::nullopt;
        hour = *hours;
        // Colons work the same way: after a colon, missing digits fail, while "0907" may stop at
        // the minutes; "09:0702" fails later because "02" is neither a zone nor the end.
        const bool colons = consume(text, position, u':');
        if (auto minutes = readDigits(text, position, 2)) {
            minute = *minutes;
            if (colons ? consume(text, position, u':') : true) {
                if (auto seconds = readDigits(text, position, 2)) {
                    second = *seconds;
                    if (consume(text, position, u'.') || consume(text, position, u',')) {
                        int digits = 0;
                        // Only ASCII digits count, and digits after the third are read and
                        // dropped; fewer than three are scaled up: ".04" gives 40 ms and ".5"
                        // gives 500 ms.
                        while (position < text.size() && text[position].isDigit()
                               && text[position].unicode() < 128) {
                            if (digits < 3)
                                millisecond = millisecond * 10 + (text[position].unicode() - u'0');
                            ++digits;
                            ++position;
                        }
                        if (digits == 0)
                            return std::nullopt;
                        for (int missing = digits; missing < 3; ++missing)
                            millisecond *= 10;
                    }
                } else if (colons) {
                    return std::nullopt;
                }
            }
        } else if (colons) {
            return std::nullopt;
        }
    }
    // An hour of 24, or a minute or second of 60, makes the time invalid, and the text is refused.
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid())
        return std::nullopt;

    // A text that ends here has no zone, so the wall-clock value is kept as local time.
    if (position == text.size())
        return QDateTime(date, time, Qt::LocalTime);

    int offsetSeconds = 0;
    // Offset hours run from 0 to 23 and minutes from 0 to 59; whenever text remains after the
    // hours, two minute digits must follow, with or without a colon.
    if (!consume(text, position, u'Z')) {
        int offsetSign = 0;
        if (consume(text, position, u'+'))
            offsetSign = 1;
        else if (consume(text, position, u'-'))
            offsetSign = -1;
        else
            return std::nullopt;
        const auto offsetHours = readDigits(text, position, 2);
        if (!offsetHours || *offsetHours > 23)
            return std::nullopt;
        int offsetMinutes = 0;
        if (position < text.size()) {
            const bool colon = consume(text, position, u':');
            const auto minutes = readDigits(text, position, 2);
            if (!minutes || *minutes > 59)
                return std::nullopt;
            Q_UNUSED(colon);
            offsetMinutes = *minutes;
        }
        // The offset is how far local time runs ahead of UTC, so it is subtracted: 10:00+02:00
        // becomes 08:00Z, and 10:00-05:00 becomes 15:00Z.
        offsetSeconds = offsetSign * (*offsetHours * 3600 + offsetMinutes * 60);
    }
    if (position != text.size())
        return std::nullopt;
    QDateTime utc(date, time, Qt::UTC);
    return utc.addSecs(-offsetSeconds);
}

} // namespace Tillbook
