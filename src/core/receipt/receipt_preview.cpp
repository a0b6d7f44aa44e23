/*
 * Replays an ESC/POS byte stream the way a thermal printer would and paints the result into an
 * image for previewing. Interpreter walks the bytes once, keeping the printer's modes (alignment,
 * bold, font), the pending text line and the vertical position. It records finished lines, raster
 * images and cuts into a PrintedPage in dot coordinates. renderReceipt runs it first, so the page
 * height is known before the QImage is made, and then draws the text with ReceiptFonts, the
 * images, and a dashed line in each cut gap.
 */
#include "receipt_preview.h"

#include "escpos_generator.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QList>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace Tillbook {

namespace {

// Dots of paper each cut occupies in the preview; its dashed line sits 6 dots down.
constexpr int cutHeight = 12;

// Height in dots of one text line per font, and also the feed step: ESC d 2 in font A moves 48
// dots.
int lineHeight(PosFont font)
{
    return font == PosFont::fontB ? 17 : 24;
}

// One printed character. x is its left edge in dots, shifted by the justification when the line is
// finished. bold and font are captured when the byte is read, so changing them mid-line affects
// only later characters.
struct Glyph
{
    double x;
    char16_t character;
    bool bold;
    PosFont font;
};

// A finished line: top in dots from the page start, and height equal to the tallest cell among its
// glyphs.
struct PrintedLine
{
    double top;
    double height;
    QList<Glyph> glyphs;
};

// left comes from the alignment in force when the raster arrived; ESC $ positions do not apply to
// images.
struct PrintedImage
{
    double top;
    int left;
    QImage image;
};

// What the byte stream prints, with page positions; drawn once its height is known.
struct PrintedPage
{
    QList<PrintedLine> lines;
    QList<PrintedImage> images;
    // Where each cut starts; each one takes cutHeight dots below that point.
    QList<double> cuts;
    // The lowest dot reached so far; the rendered image is this tall, rounded up.
    double height = 0;
};

// Single-use: run consumes the bytes from m_offset onward. m_bytes is a reference, so the array
// must outlive the interpreter, as it does for the temporary in renderReceipt.
class Interpreter
{
public:
    Interpreter(const QByteArray &bytes, TicketSize paper)
        : m_bytes(bytes)
        , m_geometry(PaperGeometry::of(paper))
    { }

    // Steps until the bytes run out or a command sets m_error; an error discards everything
    // collected.
    Expected<PrintedPage> run()
    {
        while (m_offset < m_bytes.size() && m_error.isEmpty())
            step();
        if (!m_error.isEmpty())
            return Expected<PrintedPage>::failure(m_error);
        if (!m_glyphs.isEmpty())
            feed(1); // an unfinished last line still shows, as the printer prints it at the cut
        return m_page;
    }

private:
    // Reads one command byte and dispatches on it; start is passed down so that messages point at
    // the command's first byte.
    void step()
    {
        const qsizetype start = m_offset;
        const uchar byte = next();
        switch (byte) {
        case EscPos::lineFeed:
            feed(1);
            return;
        case EscPos::esc:
            escape(start);
            return;
        // FS must be followed by '.'; the pair is accepted and changes nothing on the page, and
        // any other second byte is unknown.
        case EscPos::fs:
            if (parameters(start, 1) && uchar(m_bytes.at(m_offset++)) != '.')
                unknown(start);
            return;
        case EscPos::gs:
            group(start);
            return;
        // Control bytes below 0x20 that are not handled above are unknown. Every byte from 0x20
        // up, including 0x7f and the upper half, prints as the Latin-1 character with that code.
        default:
            if (byte < 0x20)
                unknown(start);
            else
                print(byte);
            return;
        }
    }

    void escape(qsizetype start)
    {
        if (!parameters(start, 1))
            return;
        const uchar command = next();
        if (command == '@') { // the printer forgets its unprinted line and its modes
            // m_y and the page collected so far are kept: the reset moves no paper.
            m_glyphs.clear();
            m_x = 0;
            m_positioned = false;
            m_align = PosAlign::left;
            m_bold = false;
            m_font = PosFont::fontA;
            return;
        }
        if (command == '$') {
            if (!parameters(start, 2))
                return;
            // Little-endian: 0x2C 0x01 gives 0x012C, that is 300 dots from the left edge.
            const int dots = next() | (next() << 8);
            if (dots < m_geometry.widthDots) { // printers ignore positions off the paper
                m_x = dots;
                m_positioned = true;
            }
            return;
        }
        if (!parameters(start, 1))
            return;
        const uchar value = next();
        switch (command) {
        // Accepts the binary 0 to 2 and the ASCII '0' to '2' forms. Alignment is read only when a
        // line is finished or an image arrives, so it applies to the whole pending line.
        case 'a':
            if (value == 0 || value == '0')
                m_align = PosAlign::left;
            else if (value == 1 || value == '1')
                m_align = PosAlign::center;
            else if (value == 2 || value == '2')
                m_align = PosAlign::right;
            else
                unknown(start);
            return;
        case 'E':
            // Only the lowest bit counts: 1 and '1' turn bold on, while 2 and '0' turn it off.
            m_bold = value & 1;
            return;
        case 'M':
            if (value == 0 || value == '0')
                m_font = PosFont::fontA;
            else if (value == 1 || value == '1')
                m_font = PosFont::fontB;
            else
                unknown(start);
            return;
        case 'd':
            // Prints the pending line and moves n lines; with n = 0 the line is recorded without
            // moving the paper.
            feed(value);
            return;
        case 'p': // the cash drawer's pulse (pin, on and off times): nothing reaches the paper
            // The pin byte was read as value, and the two time bytes are skipped unread.
            if (parameters(start, 2))
                m_offset += 2;
            return;
        default:
            unknown(start);
            return;
        }
    }

    // GS commands take a command byte and a mode byte. Only a full or partial cut (mode 0, 1 or
    // their ASCII forms) and the normal-size raster image are known.
    void group(qsizetype start)
    {
        if (!parameters(start, 2))
            return;
        const uchar command = next();
        const uchar mode = next();
        if (command == 'V' && (mode == 0 || mode == '0' || mode == 1 || mode == '1')) {
            // A stream that leaves text pending before a cut fails instead of being drawn.
            if (unfinishedLine(start))
                return;
            m_page.cuts.append(m_y);
            m_y += cutHeight;
            m_page.height = m_y;
            return;
        }
        if (command == 'v' && mode == '0') {
            rasterImage(start);
            return;
        }
        unknown(start);
    }

    // Reads GS v 0 m xL xH yL yH and then the data. The width is in bytes of 8 dots and the height
    // in rows, both little-endian. Example: xL=46, xH=0, yL=100, yH=0 gives a 368 by 100 dot
    // image, followed by 4600 data bytes.
    void rasterImage(qsizetype start)
    {
        if (!parameters(start, 5))
            return;
        const uchar scale = next();
        if (scale != 0 && scale != '0') { // double width or height: never sent
            unknown(start);
            return;
        }
        const int bytesPerRow = next() | (next() << 8);
        const int rows = next() | (next() << 8);
        // The product is taken in qsizetype because 65535 × 65535 would overflow an int. The data
        // must be fully present, and no text line may be pending.
        if (!parameters(start, qsizetype(bytesPerRow) * rows) || unfinishedLine(start))
            return;
        QImage image(bytesPerRow * 8, rows, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Format_Mono keeps the leftmost pixel in the most significant bit, as the raster does.
        for (int row = 0; row < rows; ++row)
            std::copy_n(m_bytes.constData() + m_offset + qsizetype(row) * bytesPerRow, bytesPerRow,
                        image.scanLine(row));
        m_offset += qsizetype(bytesPerRow) * rows;
        // An image wider than the paper has no free space and starts at the left edge whatever the
        // alignment.
        const int free = std::max(m_geometry.widthDots - image.width(), 0);
        const int left = m_align == PosAlign::left ? 0
            : m_align == PosAlign::center          ? free / 2
                                                   : free;
        if (rows > 0)
            m_page.images.append({m_y, left, image});
        // An image advances the paper by its own height in dots, with no line spacing added.
        m_y += rows;
        m_page.height = m_y;
    }

    // Each byte takes one fixed cell of the current font at m_x. The half-dot slack keeps a
    // character whose cell ends at the right edge, after rounding of fractional cell widths, from
    // wrapping.
    void print(uchar byte)
    {
        const double width = m_geometry.characterWidth(m_font);
        if (m_x + width > m_geometry.widthDots + 0.5) { // the printer wraps a full line
            // Wrapping prints the line so far and starts a new one at the left edge, where this
            // character then goes.
            feed(1);
            m_x = 0;
        }
        m_glyphs.append({m_x, char16_t(byte), m_bold, m_font});
        m_x += width;
    }

    // Prints the pending line (if any) and advances the paper by `lines` lines.
    void feed(int lines)
    {
        // The base advance uses the current font, so feed(2) in font B moves 34 dots.
        double advance = double(lines) * lineHeight(m_font);
        if (!m_glyphs.isEmpty()) {
            double height = 0;
            for (const Glyph &glyph : std::as_const(m_glyphs))
                height = std::max<double>(height, lineHeight(glyph.font));
            // Without a position of its own, a line takes the justification.
            if (!m_positioned && m_align != PosAlign::left) {
                // Example on 372 dots: a line ending at x = 100 shifts by 136 when centred and by
                // 272 when right-aligned.
                const double free = std::max(m_geometry.widthDots - m_x, 0.0);
                const double shift = m_align == PosAlign::center ? free / 2 : free;
                for (Glyph &glyph : m_glyphs)
                    glyph.x += shift;
            }
            m_page.lines.append({m_y, height, m_glyphs});
            // The first fed line takes the printed line's own height instead of the current
            // font's. A font A line fed twice while font B is active moves 2 × 17 + 24 − 17 = 41
            // dots.
            if (lines > 0)
                advance += height - lineHeight(m_font);
            // The page height covers the line's bottom even when lines is 0 and the paper does not
            // move.
            m_page.height = std::max(m_page.height, m_y + height);
        }
        m_glyphs.clear();
        m_x = 0;
        // A position set by ESC $ lasts for one line only.
        m_positioned = false;
        m_y += advance;
        m_page.height = std::max(m_page.height, m_y);
    }

    // Sets the error and returns true when glyphs are pending; commands that must start at the
    // head of a line call it first.
    bool unfinishedLine(qsizetype start)
    {
        if (m_glyphs.isEmpty())
            return false;
        m_error = QStringLiteral("Receipt bytes: command at byte %1 comes inside an unfinished "
                                 "text line")
                      .arg(start);
        return true;
    }

    // Checks that count bytes remain after m_offset. On failure the message quotes up to eight
    // bytes from the command's start, in hex, and the caller returns at once.
    bool parameters(qsizetype start, qsizetype count)
    {
        if (m_bytes.size() - m_offset >= count)
            return true;
        m_error = QStringLiteral("Receipt bytes: the command at byte %1 is cut short (%2)")
                      .arg(start)
                      .arg(QString::fromLatin1(m_bytes.mid(start, 8).toHex(' ')));
        return false;
    }

    // Quotes the bytes read for this command so far, which are the ones that made it unknown.
    void unknown(qsizetype start)
    {
        m_error = QStringLiteral("Receipt bytes: unknown command at byte %1 (%2)")
                      .arg(start)
                      .arg(QString::fromLatin1(m_bytes.mid(start, m_offset - start).toHex(' ')));
    }

    // Callers use parameters to make sure the byte exists before calling this.
    uchar next() { return uchar(m_bytes.at(m_offset++)); }

    const QByteArray &m_bytes;
    const PaperGeometry m_geometry;
    qsizetype m_offset = 0;
    QString m_error;

    PosAlign m_align = PosAlign::left;
    bool m_bold = false;
    PosFont m_font = PosFont::fontA;
    QList<Glyph> m_glyphs;
    // The left edge of the next character, in dots; kept as a double because characterWidth
    // returns one.
    double m_x = 0;
    // True when ESC $ placed the current line; such a line is not justified.
    bool m_positioned = false;
    // The top of the next line, in dots from the start of the page.
    double m_y = 0;
    PrintedPage m_page;
};

// Builds one face whose cells match the printer's: the pixel size is the cell width divided by
// 0.6, truncated, so an 11.625-dot cell gives 19.375 and then 19 pixels.
QFont receiptFont(const PaperGeometry &geometry, PosFont font, bool bold)
{
    QFont result(QStringLiteral("DejaVu Sans Mono"));
    result.setStyleHint(QFont::Monospace);
    // DejaVu Sans Mono advances 0.6 of its size: the glyphs then fill their cells.
    result.setPixelSize(int(geometry.characterWidth(font) / 0.6));
    result.setBold(bold);
    // A thermal head prints whole dots: no grey edges.
    result.setStyleStrategy(QFont::NoAntialias);
    return result;
}

// The four faces a receipt can use, made once per rendering.
class ReceiptFonts
{
public:
    // Builds all four faces up front, because drawLine asks for a face for every glyph.
    explicit ReceiptFonts(const PaperGeometry &geometry)
    {
        for (const PosFont font : {PosFont::fontA, PosFont::fontB})
            for (const bool bold : {false, true})
                m_fonts[index(font, bold)] = receiptFont(geometry, font, bold);
    }
    const QFont &font(PosFont font, bool bold) const { return m_fonts[index(font, bold)]; }

private:
    // Font A plain is 0 and bold 1; font B plain is 2 and bold 3.
    static int index(PosFont font, bool bold) { return (font == PosFont::fontB ? 2 : 0) + bold; }
    std::array<QFont, 4> m_fonts;
};

// Draws glyphs one by one at their own x, so the interpreter's cell grid holds whatever advances
// the font really has.
void drawLine(QPainter &painter, const ReceiptFonts &fonts, const PrintedLine &line)
{
    for (const Glyph &glyph : line.glyphs) {
        const QFont &font = fonts.font(glyph.font, glyph.bold);
        const QFontMetricsF metrics(font);
        // Each glyph is centred in its font's cell; the cells of a line share its bottom.
        const double baseline = line.top + line.height - metrics.descent()
            - (lineHeight(glyph.font) - metrics.height()) / 2;
        painter.setFont(font);
        painter.drawText(QPointF(glyph.x, baseline), QString(QChar(glyph.character)));
    }
}

} // namespace

Expected<QImage> renderReceipt(const QByteArray &bytes, TicketSize paper)
{
    // A plain QCoreApplication, as in a console tool, is refused before any drawing is tried.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Expected<QImage>::failure(
            QStringLiteral("The receipt preview needs a QGuiApplication to draw text"));
    const Expected<PrintedPage> page = Interpreter(bytes, paper).run();
    if (!page)
        return Expected<QImage>::failure(page.error());

    const PaperGeometry geometry = PaperGeometry::of(paper);
    // At least one row, so an empty stream still yields a white image one pixel high.
    QImage image(geometry.widthDots, std::max(1, int(std::ceil(page->height))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const ReceiptFonts fonts(geometry);
    // Text is drawn first, then images over it, then the cut marks across the whole width.
    for (const PrintedLine &line : page->lines)
        drawLine(painter, fonts, line);
    for (const PrintedImage &printed : page->images)
        painter.drawImage(QPointF(printed.left, printed.top), printed.image);
    QPen dashes(Qt::black, 1, Qt::DashLine);
    painter.setPen(dashes);
    for (const double top : page->cuts)
        painter.drawLine(QPointF(0, top + cutHeight / 2.0),
                         QPointF(geometry.widthDots, top + cutHeight / 2.0));
    painter.end();
    return image;
}

} // namespace Tillbook
