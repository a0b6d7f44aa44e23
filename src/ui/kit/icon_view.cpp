/*
 * Paints its icon in an m_size square centred in whatever area the widget gets, never stretched to
 * fill it.
 */
#include "icon_view.h"

#include <QPainter>

namespace Tillbook {

IconView::IconView(QIcon icon, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_size(size)
{
    setMinimumSize(size, size);
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect square(0, 0, m_size, m_size);
    square.moveCenter(rect().center());
    m_icon.paint(&painter, square);
}

} // namespace Tillbook
