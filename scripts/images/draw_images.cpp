// Draws the program's own pictures into assets/images: the logos, the four language flags and
// the product placeholder; and the desktop icon into assets/icons/hicolor, as a scalable SVG and
// PNGs of the usual sizes. Run through scripts/draw-images; the files it writes are committed.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor markRed(0xE5, 0x48, 0x4D);

QImage canvas(int width, int height, const std::function<void(QPainter &)> &paint)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

// The mark on a 256 square: a red tile holding a till receipt with its torn lower edge.
void drawMark(QPainter &painter)
{
    QLinearGradient tile(0, 0, 256, 256);
    tile.setColorAt(0, QColor(0xFD, 0x50, 0x50));
    tile.setColorAt(1, QColor(0xC6, 0x36, 0x36));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 56, 56);

    QPainterPath receipt;
    receipt.moveTo(76, 52);
    receipt.lineTo(180, 52);
    receipt.lineTo(180, 196);
    const int teeth = 6;
    const qreal toothWidth = (180.0 - 76.0) / teeth;
    for (int tooth = 0; tooth < teeth; ++tooth) {
        const qreal right = 180 - tooth * toothWidth;
        receipt.lineTo(right - toothWidth / 2, 208);
        receipt.lineTo(right - toothWidth, 196);
    }
    receipt.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(receipt);

    painter.setBrush(QColor(0xC6, 0x36, 0x36, 0xD0));
    painter.drawRoundedRect(QRectF(94, 76, 68, 12), 6, 6);
    painter.setBrush(QColor(0xC6, 0x36, 0x36, 0x70));
    for (int line = 0; line < 3; ++line)
        painter.drawRoundedRect(QRectF(94, 104 + line * 22, line == 2 ? 40 : 68, 9), 4.5, 4.5);
    painter.setBrush(QColor(0xC6, 0x36, 0x36, 0xD0));
    painter.drawRoundedRect(QRectF(130, 168, 32, 12), 6, 6);
}

QImage squareLogo()
{
    return canvas(256, 256, drawMark);
}

// The tall logo: the mark above the name, at the 150 pixels of height the login form shows it:
// a larger picture only costs decoding and scaling before the first frame.
QImage tallLogo()
{
    return canvas(182, 150, [](QPainter &painter) {
        painter.scale(150 / 330.0, 150 / 330.0); // drawn on a 400 by 330 grid
        painter.save();
        painter.translate(100, 0);
        painter.scale(200 / 256.0, 200 / 256.0);
        drawMark(painter);
        painter.restore();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(72);
        font.setBold(true);
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setFont(font);
        painter.setPen(markRed);
        painter.drawText(QRect(0, 200, 400, 120), Qt::AlignCenter, QStringLiteral("Tillbook"));
    });
}

QImage unionFlag()
{
    return canvas(120, 60, [](QPainter &painter) {
        painter.scale(2, 2); // drawn on the flag's own 60 by 30 grid
        painter.fillRect(QRectF(0, 0, 60, 30), QColor(0x01, 0x21, 0x69));
        const QLineF falling(0, 0, 60, 30);
        const QLineF rising(60, 0, 0, 30);
        painter.setPen(QPen(Qt::white, 6));
        painter.drawLine(falling);
        painter.drawLine(rising);
        // The red saltire is offset: each half sits on the clockwise side of its white band.
        QPainterPath offset;
        offset.addPolygon(QPolygonF({QPointF(30, 15), QPointF(60, 15), QPointF(60, 30)}));
        offset.addPolygon(QPolygonF({QPointF(30, 15), QPointF(30, 30), QPointF(0, 30)}));
        offset.addPolygon(QPolygonF({QPointF(30, 15), QPointF(0, 15), QPointF(0, 0)}));
        offset.addPolygon(QPolygonF({QPointF(30, 15), QPointF(30, 0), QPointF(60, 0)}));
        painter.save();
        painter.setClipPath(offset);
        painter.setPen(QPen(QColor(0xC8, 0x10, 0x2E), 4));
        painter.drawLine(falling);
        painter.drawLine(rising);
        painter.restore();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(25, 0, 10, 30), Qt::white);
        painter.fillRect(QRectF(0, 10, 60, 10), Qt::white);
        painter.fillRect(QRectF(27, 0, 6, 30), QColor(0xC8, 0x10, 0x2E));
        painter.fillRect(QRectF(0, 12, 60, 6), QColor(0xC8, 0x10, 0x2E));
    });
}

QImage verticalTricolour(const QColor &first, const QColor &second, const QColor &third)
{
    return canvas(120, 80, [&](QPainter &painter) {
        painter.fillRect(QRect(0, 0, 40, 80), first);
        painter.fillRect(QRect(40, 0, 40, 80), second);
        painter.fillRect(QRect(80, 0, 40, 80), third);
    });
}

// Red, a yellow band twice as tall, red.
QImage spanishFlag()
{
    return canvas(120, 80, [](QPainter &painter) {
        painter.fillRect(QRect(0, 0, 120, 80), QColor(0xAA, 0x15, 0x1B));
        painter.fillRect(QRect(0, 20, 120, 40), QColor(0xF1, 0xBF, 0x00));
    });
}

// Red with a green interlaced five-pointed star.
QImage moroccanFlag()
{
    return canvas(120, 80, [](QPainter &painter) {
        painter.fillRect(QRect(0, 0, 120, 80), QColor(0xC1, 0x27, 0x2D));
        const QPointF centre(60, 41);
        const qreal radius = 22;
        QPolygonF star;
        for (int point = 0; point < 5; ++point) {
            const qreal angle = -M_PI / 2 + point * 4 * M_PI / 5;
            star << centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        }
        star << star.first();
        painter.setPen(
            QPen(QColor(0x00, 0x62, 0x33), 3.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(star);
    });
}

// A neutral tile with a framed landscape: readable on the dark and on the light theme.
QImage productPlaceholder()
{
    return canvas(256, 256, [](QPainter &painter) {
        painter.fillRect(QRect(0, 0, 256, 256), QColor(0x8E, 0x8E, 0x8E));
        const QColor ink(0xD6, 0xD6, 0xD6);
        painter.setPen(QPen(ink, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(56, 68, 144, 120), 14, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(156, 104), 14, 14);
        painter.drawPolygon(QPolygonF({QPointF(66, 178), QPointF(110, 118), QPointF(140, 158),
                                       QPointF(158, 138), QPointF(190, 178)}));
    });
}

} // namespace

// The mark as the desktop's icon theme wants it: scalable, and drawn again at each size (not
// scaled down from one picture) so that small icons stay sharp.
bool drawDesktopIcons(const QDir &theme)
{
    const QString scalable = theme.filePath(QStringLiteral("scalable/apps"));
    if (!QDir().mkpath(scalable))
        return false;
    QSvgGenerator svg;
    svg.setFileName(QDir(scalable).filePath(QStringLiteral("tillbook.svg")));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Tillbook"));
    {
        QPainter painter(&svg);
        painter.setRenderHint(QPainter::Antialiasing);
        drawMark(painter);
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = theme.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QImage icon = canvas(size, size, [size](QPainter &painter) {
            painter.scale(size / 256.0, size / 256.0);
            drawMark(painter);
        });
        if (!QDir().mkpath(folder)
            || !icon.save(QDir(folder).filePath(QStringLiteral("tillbook.png")), "PNG")) {
            std::fprintf(stderr, "cannot write the %d pixel icon\n", size);
            return false;
        }
    }
    return true;
}

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QList<std::pair<QString, QImage>> images = {
        {QStringLiteral("logo.png"), tallLogo()},
        {QStringLiteral("logo_square.png"), squareLogo()},
        {QStringLiteral("en.png"), unionFlag()},
        {QStringLiteral("fr.png"),
         verticalTricolour(QColor(0x00, 0x55, 0xA4), Qt::white, QColor(0xEF, 0x41, 0x35))},
        {QStringLiteral("es.png"), spanishFlag()},
        {QStringLiteral("ar.png"), moroccanFlag()},
        {QStringLiteral("no_product_image.png"), productPlaceholder()},
    };
    for (const auto &[name, image] : images) {
        if (!image.save(folder.filePath(name), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder.filePath(name)));
            return 1;
        }
    }
    return drawDesktopIcons(QDir(folder.filePath(QStringLiteral("../icons/hicolor")))) ? 0 : 1;
}
