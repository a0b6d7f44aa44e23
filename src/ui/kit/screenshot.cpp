/*
 * Produces PNG images of a window together with the overlays that belong to it. render settles the
 * event queue, paints the window into an image at its pixel ratio, then draws each visible
 * top-level window whose mainWindowOf is that window. The overlays are sorted by stacking layer
 * and placed by their global offset, each with a soft shadow except tooltips. setLook changes the
 * session's theme and language and settles, so the next render shows them. save writes the PNG,
 * creating its folders first.
 */
#include "screenshot.h"

#include "session/session.h"
#include "windows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace Tillbook::Screenshot {

namespace {

// Dialogs under popups (a message over a dialog), under menus, under toasts: the order the
// window system stacks them in.
int stackingLayer(const QWidget *window)
{
    switch (window->windowType()) {
    case Qt::ToolTip:
        return 3;
    case Qt::Popup:
        // Menus stack above other popups.
        return window->inherits("QMenu") ? 2 : 1;
    default:
        return 0;
    }
}

void drawShadow(QPainter &painter, const QRect &area)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Eight rounded rectangles at alpha 10 each, from widest to narrowest and shifted 3 down;
    // their overlap darkens toward the overlay's edge.
    for (int spread = 8; spread >= 1; --spread) {
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(QRectF(area).adjusted(-spread, -spread + 3, spread, spread + 3),
                                spread, spread);
    }
    painter.restore();
}

void settle()
{
    // Three rounds, so events posted while earlier ones are handled, such as relayouts after a
    // theme change, are delivered too.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

void setLook(Session &session, bool isDark, const QString &languageCode)
{
    session.isDark.setValue(isDark);
    session.languageController.changeLanguage(languageCode);
    settle();
}

QImage render(QWidget *window)
{
    settle();
    const qreal ratio = window->devicePixelRatioF();
    QImage image(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The fill comes first because a new QImage's pixels are uninitialised.
    image.fill(window->palette().color(QPalette::Window));

    QPainter painter(&image);
    window->render(&painter, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);

    QList<QWidget *> overlays;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *candidate : windows) {
        if (candidate != window && candidate->isVisible() && mainWindowOf(candidate) == window)
            overlays.append(candidate);
    }
    // A stable sort keeps the order topLevelWidgets gives within each layer.
    std::stable_sort(overlays.begin(), overlays.end(), [](QWidget *left, QWidget *right) {
        return stackingLayer(left) < stackingLayer(right);
    });

    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QWidget *overlay : std::as_const(overlays)) {
        const QPoint offset = overlay->mapToGlobal(QPoint(0, 0)) - origin;
        if (overlay->windowType() != Qt::ToolTip)
            drawShadow(painter, QRect(offset, overlay->size()));
        painter.drawPixmap(offset, overlay->grab());
    }
    painter.end();
    return image;
}

bool save(QWidget *window, const QString &filePath, QString *error)
{
    // A folder that cannot be made shows up as a failed write below.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (render(window).save(filePath, "PNG"))
        return true;
    // error may be null, in which case no message is written.
    if (error)
        *error = QStringLiteral("cannot write %1").arg(filePath);
    return false;
}

} // namespace Tillbook::Screenshot
