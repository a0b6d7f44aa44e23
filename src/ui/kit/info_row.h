#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;

namespace Tillbook {

// One information line of the lists: a caption followed by " :" in a box of a fixed width, then
// the value in bold. Lists paint it from their delegates, so thousands of rows cost no widget.
class InfoRow
{
public:
    // With isTicket the caption box is 90 wide whatever width is given, and the value (a
    // ticket's multi-line summary) is set smaller in a monospace font.
    InfoRow(QString label, QString value, int labelWidth, bool isTicket = false);

    QString labelText() const { return m_label + QStringLiteral(" :"); }
    const QString &value() const { return m_value; }
    int labelWidth() const { return m_labelWidth; }
    QFont labelFont() const;
    QFont valueFont() const;

    // The height the row needs: one line per line of the value.
    int height() const;

    // Paints the row into `area`, starting at the reading start of `direction`; a value wider
    // than what is left is cut with an ellipsis.
    void paint(QPainter &painter, const QRect &area, Qt::LayoutDirection direction,
               const QColor &textColor) const;

private:
    QString m_label;
    QString m_value;
    int m_labelWidth;
    bool m_isTicket;
};

inline InfoRow buildInfoRow(const QString &label, const QString &value, int labelWidth,
                            bool isTicket = false)
{
    return InfoRow(label, value, labelWidth, isTicket);
}

} // namespace Tillbook
