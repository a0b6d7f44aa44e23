#include "bidi.h"

#include "theme.h"

#include <QGuiApplication>
#include <QLabel>

namespace Tillbook {

Qt::LayoutDirection textDirection(const QString &text, Qt::LayoutDirection fallback)
{
    for (const QChar character : text) {
        switch (character.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return fallback;
}

void setTextInOwnDirection(QLabel *label, const QString &text, Qt::Alignment vertical)
{
    const Qt::LayoutDirection interface = QGuiApplication::layoutDirection();
    label->setText(text);
    // A label lays its text out in its own direction; the alignment is absolute, so the
    // text still starts where the interface reads from.
    label->setLayoutDirection(textDirection(text, interface));
    label->setAlignment(Theme::readingStart(interface) | vertical);
}

} // namespace Tillbook
