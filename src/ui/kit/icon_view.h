#pragma once

#include <QIcon>
#include <QWidget>

namespace Tillbook {

// Shows an icon at a fixed size, painted anew each time, so a drawn icon follows the theme.
class IconView : public QWidget
{
public:
    IconView(QIcon icon, int size, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    int m_size;
};

} // namespace Tillbook
