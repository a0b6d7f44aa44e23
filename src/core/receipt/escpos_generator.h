#pragma once

#include "receipt/ticket_paper_setting.h"
#include "records/expected.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace Tillbook {

enum class PosAlign { left, center, right };
enum class PosFont { fontA, fontB };

// How a piece of text is printed. A style without a font keeps the generator's current font.
struct PosStyles
{
    PosAlign align = PosAlign::left;
    bool bold = false;
    std::optional<PosFont> font;
};

// One column of a row: its width in twelfths of the line.
struct PosColumn
{
    QString text;
    int width = 0;
    PosStyles styles;
};

// Printable width of a paper roll and how many characters of each font fill one line.
struct PaperGeometry
{
    int widthDots = 0;
    int charactersPerLineFontA = 0;
    int charactersPerLineFontB = 0;

    static PaperGeometry of(TicketSize size);
    int charactersPerLine(PosFont font) const;
    double characterWidth(PosFont font) const;
};

// ESC/POS byte values shared by the generator and the receipt preview.
namespace EscPos {
constexpr char esc = 0x1b;
constexpr char fs = 0x1c;
constexpr char gs = 0x1d;
constexpr char lineFeed = 0x0a;
} // namespace EscPos

// Encodes receipt operations into ESC/POS commands. It remembers the alignment, bold flag and
// font it last sent, so a style command goes out only when it changes something; one generator
// serves one receipt. Every method returns the bytes of its operation.
class EscPosGenerator
{
public:
    explicit EscPosGenerator(TicketSize paper);

    const PaperGeometry &geometry() const { return m_geometry; }
    // The font the printer is in; never having been told counts as font A.
    PosFont currentFont() const { return m_font.value_or(PosFont::fontA); }

    // ESC @: the printer and this generator return to left, not bold, font unset.
    QByteArray reset();
    // ESC d n: print and feed `lines` lines.
    QByteArray feed(int lines);
    // One full line at position 0. Fails when the text holds a character Latin-1 lacks.
    Expected<QByteArray> text(const QString &text, const PosStyles &styles = {});
    // A plain line of "-" as wide as the current font's line.
    QByteArray separator();
    // Columns on a 12-unit grid; text a column has no room for goes into the same column of
    // continuation rows. Fails when the widths do not add up to 12 or a text cannot be encoded.
    Expected<QByteArray> row(const QList<PosColumn> &columns);
    // GS v 0 raster image, centred, at its own size (one dot per pixel).
    Expected<QByteArray> image(const QImage &image);
    // Five line feeds, then a full cut.
    QByteArray cut();
    // ESC p 0 25 250: a pulse on drawer pin 2 (50 ms on, 500 ms off) opens the cash drawer.
    static QByteArray openCashDrawer();

    // Latin-1 bytes of a text after the typographic replacements (curly apostrophe and acute
    // accent to "'", "»" to a double quote, no-break space to a space, bullet to "."), or the
    // reason it cannot be printed. Control characters never pass: whitespace ones (tab, line
    // breaks) become a space, the others are dropped.
    static Expected<QByteArray> encode(const QString &text);

private:
    QByteArray styleCommands(const PosStyles &styles);
    QByteArray rowLine(const QList<PosColumn> &columns, QList<QByteArray> &texts);

    PaperGeometry m_geometry;
    PosAlign m_align = PosAlign::left;
    bool m_bold = false;
    std::optional<PosFont> m_font;
};

} // namespace Tillbook
