/*
 * Turns tickets from a TicketSource into the dashboard's graphs. loadTicket, usually reached
 * through generate, runs one active-ticket query for the period and stores the result in
 * DashboardData, either as one list or, for the separated selection, moved into per-seller groups.
 * buildGraphs then builds one SalesGraph per GraphType from that data, and each line comes from
 * ticketsToSpots, with countsInGraph choosing the tickets and graphWeight weighing them. A
 * single-day period takes the per-hour path and any other takes the per-day path. data.separated
 * must match which of tickets or groups is filled, since buildGraph and generateColors read only
 * that one.
 */
#include "sales_series.h"

#include "series_colors.h"
#include "session/session.h"
#include "store/ticket_store.h"
#include "text/number_text.h"
#include "ticket_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Tillbook {

namespace {

QTime localTime(const QDateTime &dateTime)
{
    // Converts to local time only when the value is not already local, so hourlySpots buckets
    // tickets by their local hour.
    return dateTime.timeSpec() == Qt::LocalTime ? dateTime.time() : dateTime.toLocalTime().time();
}

QDate parseDay(const QString &day)
{
    // A text that does not parse gives an invalid QDate, which every caller checks with isValid.
    return QDate::fromString(day, Qt::ISODate);
}

// The positions of the listed days by calendar day, so that each ticket finds its day with a
// short search rather than by formatting its date.
class DayPositions
{
public:
    explicit DayPositions(const QStringList &days)
    {
        m_entries.reserve(size_t(days.size()));
        for (qsizetype position = 0; position < days.size(); ++position) {
            const QDate day = parseDay(days.at(position));
            // Unparsable days get no entry, so no ticket adds to their position, yet dailySpots
            // still gives them a zero point labelled with their raw text.
            if (day.isValid())
                m_entries.push_back({day.toJulianDay(), position});
        }
        // Sorting by (Julian day, position) lets forDay find a day with lower_bound and keeps a
        // repeated day's positions in list order.
        std::sort(m_entries.begin(), m_entries.end());
    }

    // Calls `add` with every position of that day (a list could name a day twice).
    template<typename Add>
    void forDay(qint64 julianDay, Add add) const
    {
        // The probe (julianDay, 0) sorts before every entry of that day, since positions are never
        // negative, so lower_bound lands on the first of them.
        auto entry = std::lower_bound(m_entries.begin(), m_entries.end(),
                                      std::pair<qint64, qsizetype>(julianDay, 0));
        for (; entry != m_entries.end() && entry->first == julianDay; ++entry)
            add(entry->second);
    }

private:
    std::vector<std::pair<qint64, qsizetype>> m_entries;
};

SpotsResult hourlySpots(const QList<Ticket> &tickets, GraphType type, const QString &dayText)
{
    const QDate day = parseDay(dayText);
    std::array<double, 24> sums {};
    SpotsResult result;
    for (const Ticket &ticket : tickets) {
        // An invalid day text excludes every ticket, giving 24 zero hours and a total of 0. Unlike
        // the per-day path, tickets of other days add nothing to the total.
        if (!countsInGraph(ticket, type) || !day.isValid() || localDate(ticket.dateTime) != day)
            continue;
        const double weight = graphWeight(ticket, type);
        // hour() is 0 to 23, so the index stays inside the array.
        sums[size_t(localTime(ticket.dateTime).hour())] += weight;
        result.total += weight;
    }
    result.spots.reserve(25);
    result.labels.reserve(25);
    // The leading (0, 0) point moves every hour one step right: hour 13 is drawn at x = 14 with
    // the label "13".
    result.spots.append(QPointF(0, 0));
    result.labels.append(QString());
    for (int hour = 0; hour < 24; ++hour) {
        result.spots.append(QPointF(hour + 1, sums[size_t(hour)]));
        // Zero-padded to two digits, so hour 7 gives "07".
        result.labels.append(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    }
    return result;
}

SpotsResult dailySpots(const QList<Ticket> &tickets, GraphType type, const QStringList &days)
{
    const DayPositions positions(days);
    // One sum per listed position, repeated and unparsable days included, so sums lines up with
    // days.
    std::vector<double> sums(size_t(days.size()), 0.0);
    SpotsResult result;
    for (const Ticket &ticket : tickets) {
        if (!countsInGraph(ticket, type))
            continue;
        const double weight = graphWeight(ticket, type);
        // A ticket outside the listed days (the store widens the range by a second) still
        // adds to the total.
        result.total += weight;
        // A day named twice in the list gets the weight at both positions, while the total gets it
        // only once.
        positions.forDay(localDate(ticket.dateTime).toJulianDay(),
                         [&sums, weight](qsizetype position) { sums[size_t(position)] += weight; });
    }
    result.spots.reserve(days.size() + 1);
    result.labels.reserve(days.size() + 1);
    result.spots.append(QPointF(0, 0));
    result.labels.append(QString());
    for (qsizetype position = 0; position < days.size(); ++position) {
        result.spots.append(QPointF(qreal(position + 1), sums[size_t(position)]));
        const QDate day = parseDay(days.at(position));
        // A parsed day shows as two-digit day, slash, two-digit month.
        result.labels.append(day.isValid() ? day.toString(QStringLiteral("dd/MM"))
                                           : days.at(position));
    }
    return result;
}

QString wholeNumber(double value)
{
    // Drops the fraction toward zero: 7.9 gives "7" and -2.5 gives "-2".
    const double whole = std::trunc(value);
    // qint64 reaches about 9.22e18, so values under 9e18 convert without overflow. Larger or
    // non-finite values go through the floating-point formatter instead.
    if (std::isfinite(whole) && std::fabs(whole) < 9e18)
        return QString::number(qint64(whole));
    return QString::number(whole, 'f', 0);
}

// The members' groups as getActiveTicketsForUser would fill them one member at a time (the
// seller name matched exactly, list order kept), in one pass that moves each ticket into its
// group: copying 100,000 tickets costs more than the rest of the dashboard's work. Members
// who sold nothing are left out.
QList<UserAndTicket> groupBySeller(const QList<UserProject> &members, QList<Ticket> tickets)
{
    QList<UserAndTicket> groups;
    QStringList sellers;
    for (const UserProject &member : members) {
        // Each member's seller name is worked out once here rather than once per ticket.
        sellers.append(sellerName(member.userEmail));
        groups.append({member, {}});
    }
    // The group of each ticket first, so that each group's list is made at its final size.
    std::vector<qsizetype> groupOf(size_t(tickets.size()), -1);
    std::vector<qsizetype> counts(size_t(groups.size()), 0);
    for (qsizetype index = 0; index < tickets.size(); ++index) {
        const Ticket &ticket = tickets.at(index);
        // Cancelled tickets and tickets without a seller keep group -1 and join no group.
        if (ticket.isDeleted || !ticket.userId)
            continue;
        for (qsizetype group = 0; group < sellers.size(); ++group) {
            if (*ticket.userId == sellers.at(group)) {
                ++counts[size_t(group)];
                // When several members share the name, groupOf ends at the last of them, which is
                // the group that later takes the moved ticket.
                groupOf[size_t(index)] = group;
            }
        }
    }
    for (qsizetype group = 0; group < groups.size(); ++group)
        groups[group].tickets.reserve(counts[size_t(group)]);
    for (qsizetype index = 0; index < tickets.size(); ++index) {
        const qsizetype last = groupOf[size_t(index)];
        if (last < 0)
            continue;
        // Two members with the same seller name both get the ticket: copies, then the move.
        for (qsizetype group = 0; group < last; ++group) {
            if (*tickets.at(index).userId == sellers.at(group))
                groups[group].tickets.append(tickets.at(index));
        }
        // After the move, tickets[index] is never read again, because the earlier groups took
        // their copies in the loop above.
        groups[last].tickets.append(std::move(tickets[index]));
    }
    // Groups keep member order; only empty ones are dropped.
    groups.removeIf([](const UserAndTicket &group) { return group.tickets.isEmpty(); });
    return groups;
}

} // namespace

DashboardData startingDashboardData(const Clock &clock)
{
    DashboardData data;
    // Only the period is set. userSelection keeps its default, and the ticket lists stay empty
    // until generate runs.
    data.period = getDateRange(TimeRangeOption::last7Days, clock);
    return data;
}

std::optional<UserProject> memberByEmail(const Session &session, const QString &email)
{
    // The current member is matched case-sensitively, the other members case-insensitively.
    if (session.currentMembership && session.currentMembership->userEmail == email)
        return session.currentMembership;
    for (const UserProject &member : session.otherUserData) {
        if (member.userEmail.compare(email, Qt::CaseInsensitive) == 0)
            return member;
    }
    return std::nullopt;
}

QList<UserProject> listedMembers(const Session &session)
{
    QList<UserProject> members = session.otherUserData;
    if (session.currentMembership)
        members.append(*session.currentMembership);
    return members;
}

Result loadTicket(DashboardData &data, const TicketSource &source, const Session &session,
                  const QString &userSelection, const QDateTime &first, const QDateTime &last)
{
    // Clearing before the query means a failed query leaves no tickets, no groups and separated
    // false.
    data.separated = false;
    data.tickets.clear();
    data.groups.clear();
    // One query serves every member: each query scans the whole ticket box.
    auto active = source.getActiveTicketsBetween(first, last);
    if (!active)
        return Result::error(active.error());
    if (userSelection == DashboardData::all) {
        data.tickets = std::move(*active);
    } else if (userSelection == DashboardData::allSeparate) {
        // The groups take their tickets by move from the query result rather than by copy.
        data.groups = groupBySeller(listedMembers(session), std::move(*active));
        data.separated = true;
    } else if (const auto member = memberByEmail(session, userSelection)) {
        data.tickets = getActiveTicketsForUser(*member, *active);
    }
    // An address that names no member (the member list changed) shows no data.
    return Result::success({});
}

Result generate(DashboardData &data, const TicketSource &source, const Session &session)
{
    data.tickets.clear();
    data.groups.clear();
    // The period is widened to whole days here, and the source's one-second margin applies on top
    // of that.
    return loadTicket(data, source, session, data.userSelection, startOfDay(data.period.start),
                      endOfDay(data.period.end));
}

bool countsInGraph(const Ticket &ticket, GraphType type)
{
    if (ticket.isDeleted)
        return false;
    switch (type) {
    case GraphType::sell:
        return ticket.operationType == OperationType::sell;
    case GraphType::buy:
        return ticket.operationType == OperationType::buy;
    case GraphType::profit:
        // A sale with zero profit is left out of the profit graph, yet still counts in the sales
        // and ticket graphs.
        return ticket.operationType == OperationType::sell && ticket.totalProfit != 0.0;
    case GraphType::ticket:
        // Every active ticket counts here, sales and purchases alike.
        return true;
    }
    // Reached only for a value outside the enum's listed kinds.
    return false;
}

double graphWeight(const Ticket &ticket, GraphType type)
{
    switch (type) {
    case GraphType::sell:
    case GraphType::buy:
        return ticket.totalPrice;
    case GraphType::profit:
        return ticket.totalProfit;
    case GraphType::ticket:
        return 1.0;
    }
    // Reached only for a value outside the enum's listed kinds.
    return 0.0;
}

SpotsResult ticketsToSpots(const QList<Ticket> &tickets, GraphType type, const QStringList &days)
{
    // Exactly one day gives the hourly line. Zero days goes to the daily path and gives only the
    // leading point.
    if (days.size() == 1)
        return hourlySpots(tickets, type, days.constFirst());
    return dailySpots(tickets, type, days);
}

QString onlyTowNumber(double value)
{
    return twoDecimals(value);
}

QList<QColor> generateColors(QStringView graphName, const DashboardData &data, bool isDark)
{
    QList<QColor> colors;
    if (data.separated) {
        for (qsizetype group = 0; group < data.groups.size(); ++group)
            colors.append(seriesColor(group).pick(isDark));
    } else if (const auto type = enumFromName<GraphType>(graphName)) {
        // Indexed by the graph kind's enum value, as buildGraph does for its single line.
        colors.append(seriesColor(qsizetype(*type)).pick(isDark));
    }
    return colors;
}

QString totalText(double total, GraphType type, const QString &currencyLabel)
{
    if (type == GraphType::ticket)
        return wholeNumber(total);
    return onlyTowNumber(total) + QLatin1Char(' ') + currencyLabel;
}

bool isGraphEmpty(const QList<SpotsResult> &lines)
{
    return std::none_of(lines.begin(), lines.end(), [](const SpotsResult &line) {
        // A line holding only the leading (0, 0) point never counts, whatever its total.
        return line.spots.size() >= 2
            && std::any_of(line.spots.begin(), line.spots.end(),
                           [](const QPointF &spot) { return spot.y() != 0.0; });
    });
}

SalesGraph buildGraph(const DashboardData &data, GraphType type, bool isDark,
                      const QString &currencyLabel)
{
    SalesGraph graph;
    graph.type = type;
    QList<SpotsResult> lines;
    if (!data.separated) {
        GraphLine line;
        // No tickets: a line without points or labels, and a total of 0.
        if (!data.tickets.isEmpty())
            line.spots = ticketsToSpots(data.tickets, type, data.period.days);
        line.color = seriesColor(qsizetype(type)).pick(isDark);
        line.totalText = totalText(line.spots.total, type, currencyLabel);
        // In the single view the labels come from the one line, and they are empty when there were
        // no tickets.
        graph.labels = line.spots.labels;
        graph.totals.append({line.totalText, std::nullopt});
        lines.append(line.spots);
        graph.lines.append(std::move(line));
    } else {
        for (qsizetype group = 0; group < data.groups.size(); ++group) {
            const UserAndTicket &entry = data.groups.at(group);
            GraphLine line;
            line.member = entry.member;
            line.spots = ticketsToSpots(entry.tickets, type, data.period.days);
            line.color = seriesColor(group).pick(isDark);
            line.totalText = totalText(line.spots.total, type, currencyLabel);
            // The longest label list wins. Groups over the same days give equal lists, so the
            // first group's list is kept.
            if (line.spots.labels.size() > graph.labels.size())
                graph.labels = line.spots.labels;
            graph.totals.append({line.totalText, line.color});
            lines.append(line.spots);
            graph.lines.append(std::move(line));
        }
        // With no group to show, a single zero total in totalText's form still fills the corner.
        if (data.groups.isEmpty()) {
            graph.totals.append({type == GraphType::ticket ? QStringLiteral("0")
                                                           : QStringLiteral("0 ") + currencyLabel,
                                 std::nullopt});
        }
    }
    // A graph whose lines are all zero is marked empty even though it has lines.
    graph.empty = isGraphEmpty(lines);
    return graph;
}

QList<SalesGraph> buildGraphs(const DashboardData &data, bool isDark, const QString &currencyLabel)
{
    QList<SalesGraph> graphs;
    // Relies on GraphType values running from 0 to count - 1, so each kind is built once, in enum
    // order.
    for (std::size_t kind = 0; kind < enumCount<GraphType>(); ++kind)
        graphs.append(buildGraph(data, GraphType(kind), isDark, currencyLabel));
    return graphs;
}

} // namespace Tillbook
