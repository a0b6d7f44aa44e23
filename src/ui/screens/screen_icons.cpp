/*
 * Draws the screens' icons from inline SVG. body gives each Shape's elements on a 24 by 24 grid,
 * and icon wraps them in an svg root whose fill is the ink colour, then hands the painting to
 * Icons::drawn along with the colour pair. The SVG text is built and rendered inside the callback
 * from the ink the callback receives, so the colour is decided when the icon is drawn, not when
 * icon() is called.
 */
#include "screen_icons.h"

#include "kit/icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace Tillbook::ScreenIcons {

namespace {

// Each shape on a 24 by 24 grid: filled paths, or stroked ones where the name says so.
QByteArray body(Shape shape)
{
    // Each case is one or more SVG elements with no root. None of them sets a fill colour, which
    // comes from the root that icon adds; only opacity and fill-rule appear here.
    switch (shape) {
    case Shape::Dashboard:
        return R"(<path d="M3 3h8v10H3zM13 3h8v6h-8zM13 11h8v10h-8zM3 15h8v6H3z"/>)";
    case Shape::Sale:
        return R"(<path d="M4 4h16v6H4zM6 6v2h8V6zM3 12h18v9H3zM6 14v2h3v-2zM11 14v2h3v-2zM16 14v2h3v-2zM6 18v1h13v-1z"/>)";
    case Shape::Stock:
        return R"(<path d="M12 2 2 7v14h4V11h12v10h4V7zM8 13h8v2H8zM8 17h8v4H8z"/>)";
    case Shape::Store:
        return R"(<path d="M3 4h18l1 5a3 3 0 0 1-5 2 3 3 0 0 1-5 0 3 3 0 0 1-5 0A3 3 0 0 1 2 9zM4 13h2v6h12v-6h2v8H4z"/>)";
    case Shape::Book:
        return R"(<path d="M5 2h13a2 2 0 0 1 2 2v18H6a3 3 0 0 1-3-3V4a2 2 0 0 1 2-2zm1 16a1 1 0 0 0 0 2h12v-2zM8 6v2h8V6zm0 4v2h6v-2z"/>)";
    case Shape::Account:
        return R"(<path d="M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm0 4a3.5 3.5 0 1 1 0 7 3.5 3.5 0 0 1 0-7zm0 14a8 8 0 0 1-6-2.7c.5-2 3-3.3 6-3.3s5.5 1.3 6 3.3A8 8 0 0 1 12 20z"/>)";
    case Shape::Sync:
        return R"(<path d="M12 4V1L8 5l4 4V6a6 6 0 0 1 5.2 9l1.5 1.5A8 8 0 0 0 12 4zm0 14a6 6 0 0 1-5.2-9L5.3 7.5A8 8 0 0 0 12 20v3l4-4-4-4z"/>)";
    case Shape::Printer:
        return R"(<path d="M6 2h12v5H6zM4 8h16a2 2 0 0 1 2 2v7h-4v5H6v-5H2v-7a2 2 0 0 1 2-2zm4 8v4h8v-4z"/>)";
    case Shape::PrinterOff:
        // This is the same path as Printer drawn at 0.55 opacity, with a second element at full
        // opacity over it.
        return R"(<path d="M6 2h12v5H6zM4 8h16a2 2 0 0 1 2 2v7h-4v5H6v-5H2v-7a2 2 0 0 1 2-2zm4 8v4h8v-4z" opacity=".55"/><path d="M2.5 3.9 3.9 2.5l17.6 17.6-1.4 1.4z"/>)";
    case Shape::Sun:
        return R"(<circle cx="12" cy="12" r="4.5"/><path d="M11 1h2v4h-2zM11 19h2v4h-2zM1 11h4v2H1zM19 11h4v2h-4zM4.2 2.8l2.8 2.8-1.4 1.4-2.8-2.8zM18.4 17l2.8 2.8-1.4 1.4-2.8-2.8zM2.8 19.8l2.8-2.8 1.4 1.4-2.8 2.8zM17 5.6l2.8-2.8 1.4 1.4-2.8 2.8z"/>)";
    case Shape::Moon:
        return R"(<path d="M14 2a10 10 0 1 0 8 15A8 8 0 0 1 14 2z"/>)";
    case Shape::Send:
        return R"(<path d="M2 21 23 12 2 3v7l15 2-15 2z"/>)";
    case Shape::Logout:
        return R"(<path d="M4 3h9v2H6v14h7v2H4zM16 7l5 5-5 5v-3.5H9v-3h7z"/>)";
    case Shape::Feedback:
        return R"(<path d="M3 3h18v14H7l-4 4zm8 3v5h2V6zm0 7v2h2v-2z"/>)";
    case Shape::ChevronStart:
        return R"(<path d="M15.4 4.6 8 12l7.4 7.4L17 18l-6-6 6-6z"/>)";
    case Shape::ChevronEnd:
        return R"(<path d="M8.6 4.6 16 12l-7.4 7.4L7 18l6-6-6-6z"/>)";
    case Shape::Menu:
        return R"(<path d="M3 5h18v2.5H3zM3 10.75h18v2.5H3zM3 16.5h18V19H3z"/>)";
    case Shape::CheckCircle:
        return R"(<path d="M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm-1.5 14.2L6 11.7l1.4-1.4 3.1 3.1 6.1-6.1L18 8.7z"/>)";
    case Shape::ErrorCircle:
        return R"(<path d="M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm-1 5h2v7h-2zm0 9h2v2h-2z"/>)";
    case Shape::ArrowBack:
        return R"(<path d="M20 11H7.8l5.6-5.6L12 4l-8 8 8 8 1.4-1.4L7.8 13H20z"/>)";
    case Shape::Globe:
        // Adjacent raw literals join into one string at compile time; evenodd makes inner subpaths
        // cut holes in the outer ones.
        return R"(<path fill-rule="evenodd" d="M12 2a10 10 0 1 0 0 20 10 10 0 1 0 0-20zm0 1.6a8.4 8.4 0 1 1 0 16.8 8.4 8.4 0 1 1 0-16.8z"/>)"
               R"(<path fill-rule="evenodd" d="M12 2.2c-3 2.6-4.4 6-4.4 9.8s1.4 7.2 4.4 9.8c3-2.6 4.4-6 4.4-9.8S15 4.8 12 2.2zm0 2.3c1.9 2.1 2.8 4.6 2.8 7.5s-.9 5.4-2.8 7.5c-1.9-2.1-2.8-4.6-2.8-7.5s.9-5.4 2.8-7.5z"/>)"
               R"(<path d="M2.5 11.2h19v1.6h-19zM4.2 7h15.6v1.4H4.2zM4.2 15.6h15.6V17H4.2z"/>)";
    case Shape::Picture:
        return R"(<path fill-rule="evenodd" d="M3 4h18v16H3zm2 2v12h14V6z"/><path d="M6 17l4-5 3 3.5 2-2.5 3 4z"/><circle cx="15.5" cy="9" r="1.6"/>)";
    }
    // For a value outside the enum, the empty body leaves an svg with no shapes, so nothing is
    // drawn.
    return {};
}

} // namespace

QIcon icon(Shape shape, const ColorPair &color)
{
    return Icons::drawn(
        [shape](QPainter &painter, const QColor &ink) {
            // HexRgb drops alpha, so it goes in separately as fill-opacity; for example, white at
            // alpha 178 gives fill #ffffff and fill-opacity about 0.698.
            const QByteArray svg
                = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='"
                + ink.name(QColor::HexRgb).toLatin1() + "' fill-opacity='"
                + QByteArray::number(ink.alphaF()) + "'>" + body(shape) + "</svg>";
            // Rendering into (0, 0, 24, 24) maps grid units one to one onto painter coordinates,
            // so any scaling comes from the painter's transform.
            QSvgRenderer(svg).render(&painter, QRectF(0, 0, 24, 24));
        },
        color);
}

} // namespace Tillbook::ScreenIcons
