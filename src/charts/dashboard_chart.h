#pragma once

#include "reports/sales_series.h"

#include <QChartView>

class QCategoryAxis;
class QValueAxis;

namespace Tillbook {

// One graph drawn: a line per series in its colour, 2 px with a dot at each point, x from 0 to
// the last position, y from the lowest to the highest value so that a loss shows under zero.
// Every position has its label along the bottom, in the given colour and font; the left axis
// has none. Built as the module "charts": Qt Charts and OpenGL are loaded with it, not at
// start-up.
class DashboardChart : public QChartView
{
public:
    DashboardChart(const SalesGraph &graph, const QColor &axisText, const QFont &labelFont,
                   QWidget *parent = nullptr);

    QCategoryAxis *bottomAxis() const { return m_bottom; }
    QValueAxis *leftAxis() const { return m_left; }

private:
    QCategoryAxis *m_bottom;
    QValueAxis *m_left;
};

} // namespace Tillbook

// What the module exports: a new chart of `graph`, owned by `parent`.
extern "C" Q_DECL_EXPORT Tillbook::DashboardChart *
tillbook_new_dashboard_chart(const Tillbook::SalesGraph &graph, const QColor &axisText,
                             const QFont &labelFont, QWidget *parent);
