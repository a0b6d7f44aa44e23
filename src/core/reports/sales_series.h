#pragma once

#include "date_range.h"
#include "records/project.h"
#include "records/result.h"
#include "records/ticket.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <optional>

namespace Tillbook {

class Clock;
class Session;
class TicketSource;

// The four graphs of the dashboard, in the order it shows them. Each kind selects and weighs
// tickets through the TicketType value of the same name.
using GraphType = TicketType;

// One line of a graph: its points (x = 0, 1, 2, ...), the sum of what it counted, and the
// axis label of each whole x.
struct SpotsResult
{
    QList<QPointF> spots;
    double total = 0.0;
    QStringList labels;
};

// The tickets of one member of the project.
struct UserAndTicket
{
    UserProject member;
    QList<Ticket> tickets;
};

// What the dashboard shows its graphs from: the user selection ("All", "All_separate" or a
// member's e-mail address), the period, and the tickets loaded for them, in one list or
// grouped by member (`separated`).
struct DashboardData
{
    static constexpr QLatin1StringView all {"All"};
    static constexpr QLatin1StringView allSeparate {"All_separate"};

    QString userSelection = all;
    AllDateInRange period;
    QList<Ticket> tickets;
    QList<UserAndTicket> groups;
    bool separated = false;
};

// The dashboard's starting state: everyone's tickets over the last 7 days, nothing loaded.
DashboardData startingDashboardData(const Clock &clock);

// Fills the tickets ("All", an e-mail address) or the groups ("All_separate") of `data` with
// the active tickets between `first` and `last`. The groups follow otherUserData and then the
// current member; a member who sold nothing in the period gets no group. An e-mail address
// that names no member gives no tickets. Fails, leaving no tickets, when the source fails.
Result loadTicket(DashboardData &data, const TicketSource &source, const Session &session,
                  const QString &userSelection, const QDateTime &first, const QDateTime &last);
// Reloads `data` for its user selection over whole days: from the start of the period's first
// day to the end of its last day.
Result generate(DashboardData &data, const TicketSource &source, const Session &session);

// The member a selection names: the current member when its e-mail address equals the text
// exactly, otherwise the first member of otherUserData whose address equals it, letter case
// ignored.
std::optional<UserProject> memberByEmail(const Session &session, const QString &email);
// The members a separated view lists, in its order: otherUserData, then the current member.
QList<UserProject> listedMembers(const Session &session);

// Whether a ticket counts in a graph, and its weight there: sales and purchases by total
// price, profit by the profit of sales that made one, tickets by one each. A cancelled ticket
// counts nowhere.
bool countsInGraph(const Ticket &ticket, GraphType type);
double graphWeight(const Ticket &ticket, GraphType type);

// The line of a graph over the days of a period. With exactly one day the points are that
// day's 24 hours ("00" to "23"); otherwise one point per day ("dd/MM"). A first point (0, 0)
// with an empty label starts every line, so graphs begin at zero on their left edge. Per day,
// the total also holds counted tickets of days outside the list; per hour only that day's.
SpotsResult ticketsToSpots(const QList<Ticket> &tickets, GraphType type, const QStringList &days);

// A money amount with exactly two decimals, as every total is shown.
QString onlyTowNumber(double value);

// The colours of a graph's lines, by the graph's value name: one per group when separated (the
// same colour in every graph), else the graph's own palette entry. An unknown name gets none
// unless separated.
QList<QColor> generateColors(QStringView graphName, const DashboardData &data, bool isDark);

// One line as drawn: the member of its group when separated.
struct GraphLine
{
    std::optional<UserProject> member;
    QColor color;
    SpotsResult spots;
    QString totalText;
};

// A total shown in a graph's corner; the group's colour when separated.
struct ShownTotal
{
    QString text;
    std::optional<QColor> color;

    bool operator==(const ShownTotal &) const = default;
};

struct SalesGraph
{
    GraphType type = GraphType::sell;
    QStringList labels;
    QList<GraphLine> lines;
    // One text, or one per group that the user steps through.
    QList<ShownTotal> totals;
    // Shows the no-data text instead of lines.
    bool empty = true;
};

// The text of a total: a whole number (fraction dropped) for the ticket graph, otherwise two
// decimals, a space and the currency label.
QString totalText(double total, GraphType type, const QString &currencyLabel);

// Whether a graph has nothing to draw: no line with at least two points one of which is off
// the zero line (also when there is no line at all).
bool isGraphEmpty(const QList<SpotsResult> &lines);

// One graph of the dashboard from its data; `currencyLabel` is the text of DH.
SalesGraph buildGraph(const DashboardData &data, GraphType type, bool isDark,
                      const QString &currencyLabel);
// The four graphs: sales, purchases, profit, tickets.
QList<SalesGraph> buildGraphs(const DashboardData &data, bool isDark, const QString &currencyLabel);

} // namespace Tillbook
