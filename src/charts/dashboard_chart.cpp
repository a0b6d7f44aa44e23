#include "dashboard_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QEasingCurve>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <limits>

namespace Tillbook {

DashboardChart::DashboardChart(const SalesGraph &graph, const QColor &axisText,
                               const QFont &labelFont, QWidget *parent)
    // Given at construction: a chart set later would leave the view's first one ownerless.
    : QChartView(new QChart, parent)
    , m_bottom(new QCategoryAxis)
    , m_left(new QValueAxis)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    QChart *chart = this->chart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);

    double lastX = 0.0;
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    for (const GraphLine &line : graph.lines) {
        auto *series = new QLineSeries;
        series->append(line.spots.spots);
        chart->addSeries(series);
        // After adding: the chart's theme would otherwise choose the colour.
        series->setPen(QPen(line.color, 2));
        series->setPointsVisible(true);
        for (const QPointF &spot : line.spots.spots) {
            lastX = std::max(lastX, spot.x());
            lowest = std::min(lowest, spot.y());
            highest = std::max(highest, spot.y());
        }
    }
    if (lowest > highest)
        lowest = highest = 0.0;
    // A flat line still needs a range to be drawn in.
    if (highest == lowest)
        highest = lowest + 1.0;

    m_bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_bottom->setLabelsAngle(-65);
    // Slanted labels have the room of their length, not of a position's width.
    m_bottom->setTruncateLabels(false);
    m_bottom->setLabelsFont(labelFont);
    m_bottom->setLabelsColor(axisText);
    m_bottom->setStartValue(-1);
    for (qsizetype position = 0; position < graph.labels.size(); ++position) {
        // Labels name their category: a repeated one would be dropped, so it is told apart by
        // an invisible mark.
        QString label = graph.labels.at(position);
        while (m_bottom->categoriesLabels().contains(label))
            label += QChar(0x200B);
        m_bottom->append(label, qreal(position));
    }
    m_bottom->setRange(0, lastX);
    m_left->setRange(lowest, highest);
    m_left->setLabelsVisible(false);
    chart->addAxis(m_bottom, Qt::AlignBottom);
    chart->addAxis(m_left, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(m_bottom);
        series->attachAxis(m_left);
    }
}

} // namespace Tillbook

Tillbook::DashboardChart *tillbook_new_dashboard_chart(const Tillbook::SalesGraph &graph,
                                                       const QColor &axisText,
                                                       const QFont &labelFont, QWidget *parent)
{
    return new Tillbook::DashboardChart(graph, axisText, labelFont, parent);
}
