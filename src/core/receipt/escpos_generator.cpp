#include "escpos_generator.h"

#include <algorithm>
#include <cmath>

namespace Tillbook {

namespace {

// Dots kept free at the right end of every row column.
constexpr double columnGap = 5.0;
constexpr int gridUnits = 12;

void appendUint16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

QByteArray positionCommand(int dots)
{
    QByteArray bytes {"\x1b\x24", 2};
    appendUint16(bytes, dots);
    return bytes;
}

// FS .: leaves Kanji mode, so the bytes that follow print from the single-byte table.
QByteArray cancelKanji()
{
    return QByteArray("\x1c\x2e", 2);
}

// Left edge of grid unit k: W x k / 12 - 1, except the very first unit, which starts at 0.
double unitPosition(int widthDots, int units)
{
    return units == 0 ? 0.0 : double(widthDots) * units / gridUnits - 1.0;
}

int luminance(QRgb pixel)
{
    return int(std::round(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)));
}

} // namespace

PaperGeometry PaperGeometry::of(TicketSize size)
{
    if (size == TicketSize::mm58)
        return {372, 32, 42};
    return {558, 48, 64};
}

int PaperGeometry::charactersPerLine(PosFont font) const
{
    return font == PosFont::fontB ? charactersPerLineFontB : charactersPerLineFontA;
}

double PaperGeometry::characterWidth(PosFont font) const
{
    return double(widthDots) / charactersPerLine(font);
}

EscPosGenerator::EscPosGenerator(TicketSize paper)
    : m_geometry(PaperGeometry::of(paper))
{ }

QByteArray EscPosGenerator::reset()
{
    m_align = PosAlign::left;
    m_bold = false;
    m_font.reset();
    return QByteArray("\x1b\x40", 2);
}

QByteArray EscPosGenerator::feed(int lines)
{
    QByteArray bytes("\x1b\x64", 2);
    bytes.append(char(qBound(0, lines, 255)));
    return bytes;
}

QByteArray EscPosGenerator::styleCommands(const PosStyles &styles)
{
    QByteArray bytes;
    if (styles.align != m_align) {
        bytes.append("\x1b\x61", 2);
        bytes.append(styles.align == PosAlign::left         ? '0'
                         : styles.align == PosAlign::center ? '1'
                                                            : '2');
        m_align = styles.align;
    }
    if (styles.bold != m_bold) {
        bytes.append("\x1b\x45", 2);
        bytes.append(char(styles.bold ? 1 : 0));
        m_bold = styles.bold;
    }
    if (styles.font && *styles.font != currentFont()) {
        bytes.append("\x1b\x4d", 2);
        bytes.append(char(*styles.font == PosFont::fontB ? 1 : 0));
    }
    if (styles.font)
        m_font = styles.font;
    return bytes;
}

Expected<QByteArray> EscPosGenerator::encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar character : text) {
        // Any text may come from outside (ticket ids, extra lines): a control character would
        // reach the printer as a command (drawer kick, cut...). Whitespace prints as a space.
        if (character.category() == QChar::Other_Control) {
            if (character.isSpace())
                bytes.append(' ');
            continue;
        }
        switch (character.unicode()) {
        case 0x2019: // right single quotation mark
        case 0x00b4: // acute accent
            bytes.append('\'');
            continue;
        case 0x00bb: // right-pointing double angle quotation mark
            bytes.append('"');
            continue;
        case 0x00a0: // no-break space
            bytes.append(' ');
            continue;
        case 0x2022: // bullet
            bytes.append('.');
            continue;
        default:
            break;
        }
        if (character.unicode() > 0xff)
            return Expected<QByteArray>::failure(
                QStringLiteral("The text \"%1\" holds a character the printer cannot print "
                               "(U+%2)")
                    .arg(text,
                         QString::number(character.unicode(), 16)
                             .toUpper()
                             .rightJustified(4, QLatin1Char('0'))));
        bytes.append(char(character.unicode()));
    }
    return bytes;
}

Expected<QByteArray> EscPosGenerator::text(const QString &text, const PosStyles &styles)
{
    const Expected<QByteArray> encoded = encode(text);
    if (!encoded)
        return encoded;
    QByteArray bytes = positionCommand(0);
    bytes += styleCommands(styles);
    bytes += cancelKanji();
    bytes += *encoded;
    bytes.append(EscPos::lineFeed);
    return bytes;
}

QByteArray EscPosGenerator::separator()
{
    const QString dashes(m_geometry.charactersPerLine(currentFont()), QLatin1Char('-'));
    return *text(dashes); // plain ASCII: cannot fail
}

Expected<QByteArray> EscPosGenerator::row(const QList<PosColumn> &columns)
{
    int totalWidth = 0;
    for (const PosColumn &column : columns) {
        // A column narrower than one unit would have no room and never finish.
        if (column.width < 1 || column.width > gridUnits)
            return Expected<QByteArray>::failure(
                QStringLiteral("A column width must be between 1 and 12"));
        totalWidth += column.width;
    }
    if (totalWidth != gridUnits)
        return Expected<QByteArray>::failure(
            QStringLiteral("Total columns width must be equal to 12"));

    QList<QByteArray> texts;
    for (const PosColumn &column : columns) {
        const Expected<QByteArray> encoded = encode(column.text);
        if (!encoded)
            return encoded;
        texts.append(*encoded);
    }
    QByteArray bytes;
    do {
        bytes += rowLine(columns, texts);
    } while (std::any_of(texts.cbegin(), texts.cend(),
                         [](const QByteArray &left) { return !left.isEmpty(); }));
    return bytes;
}

// One printed line of a row. `texts` holds each column's bytes still to print; what fits is
// taken out, the rest stays for the continuation line.
QByteArray EscPosGenerator::rowLine(const QList<PosColumn> &columns, QList<QByteArray> &texts)
{
    QByteArray bytes;
    int unitsBefore = 0;
    for (qsizetype index = 0; index < columns.size(); ++index) {
        const PosColumn &column = columns.at(index);
        const double from = unitPosition(m_geometry.widthDots, unitsBefore);
        const double to
            = unitPosition(m_geometry.widthDots, unitsBefore + column.width) - columnGap;
        unitsBefore += column.width;

        const double characterWidth
            = m_geometry.characterWidth(column.styles.font.value_or(currentFont()));
        const auto room = qsizetype(std::floor((to - from) / characterWidth));
        QByteArray &left = texts[index];
        const QByteArray printed = left.left(room);
        left.remove(0, printed.size());

        double start = from;
        if (column.styles.align == PosAlign::right)
            start = to - printed.size() * characterWidth;
        else if (column.styles.align == PosAlign::center)
            start = from + (to - from) / 2 - printed.size() * characterWidth / 2;
        // std::round takes halves away from zero.
        const int position = int(std::round(std::max(start, 0.0)));

        bytes += positionCommand(position);
        bytes += styleCommands(column.styles);
        bytes += cancelKanji();
        bytes += printed;
    }
    bytes.append(EscPos::lineFeed);
    return bytes;
}

Expected<QByteArray> EscPosGenerator::image(const QImage &image)
{
    const int bytesPerRow = (image.width() + 7) / 8;
    if (image.isNull() || bytesPerRow > 0xffff || image.height() > 0xffff)
        return Expected<QByteArray>::failure(
            QStringLiteral("An image of %1 x %2 pixels cannot be printed")
                .arg(image.width())
                .arg(image.height()));

    QByteArray bytes = styleCommands({PosAlign::center, false, std::nullopt});
    bytes += cancelKanji();
    bytes.append("\x1d\x76\x30\x00", 4);
    appendUint16(bytes, bytesPerRow);
    appendUint16(bytes, image.height());

    // Non-premultiplied, so the colour of a transparent pixel is its stored colour: the printer
    // has no transparency and the alpha channel is ignored.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const qsizetype start = bytes.size();
    bytes.resize(start + qsizetype(bytesPerRow) * pixels.height(), '\0');
    char *raster = bytes.data() + start;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        char *rasterRow = raster + qsizetype(y) * bytesPerRow;
        for (int x = 0; x < pixels.width(); ++x) {
            if (luminance(line[x]) < 128)
                rasterRow[x / 8] = char(uchar(rasterRow[x / 8]) | (0x80 >> (x % 8)));
        }
    }
    return bytes;
}

QByteArray EscPosGenerator::cut()
{
    QByteArray bytes(5, EscPos::lineFeed);
    bytes.append("\x1d\x56\x30", 3);
    return bytes;
}

QByteArray EscPosGenerator::openCashDrawer()
{
    return QByteArray("\x1b\x70\x00\x19\xfa", 5);
}

} // namespace Tillbook
