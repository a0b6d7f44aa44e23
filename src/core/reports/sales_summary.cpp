/*
 * Builds the end-of-day figures for a selection from every ticket of a period, cancelled ones
 * included. loadSummary makes one query and then summarises all tickets, each listed member's own
 * tickets, or one member's tickets, depending on the selection. SalesSummary::add sorts each
 * ticket into the cancelled, sale or purchase figures. In the separated case the overall figures
 * are added up from the same per-member tickets, so they equal the sum of the member rows.
 */
#include "sales_summary.h"

#include "sales_series.h"
#include "session/session.h"
#include "store/ticket_store.h"
#include "ticket_source.h"

namespace Tillbook {

namespace {

// The tickets of a member, cancelled ones included; the same exact match as the store's.
QList<Ticket> ticketsOf(const UserProject &member, const QList<Ticket> &tickets)
{
    const QString seller = sellerName(member.userEmail);
    QList<Ticket> own;
    for (const Ticket &ticket : tickets) {
        // Compares the optional seller with the name, so a ticket without a seller never matches.
        if (ticket.userId == seller)
            own.append(ticket);
    }
    return own;
}

} // namespace

void SalesSummary::add(const Ticket &ticket)
{
    // A cancelled ticket goes only into this count, whatever its operation.
    if (ticket.isDeleted) {
        ++cancelledTickets;
    } else if (ticket.operationType == OperationType::sell) {
        ++saleTickets;
        sales += ticket.totalPrice;
        profit += ticket.totalProfit;
    } else {
        // Any operation other than sell counts as a purchase here.
        ++purchaseTickets;
        purchases += ticket.totalPrice;
    }
}

SalesSummary summarizeTickets(const QList<Ticket> &tickets)
{
    SalesSummary summary;
    for (const Ticket &ticket : tickets)
        summary.add(ticket);
    return summary;
}

Expected<SummaryReport> loadSummary(const TicketSource &source, const Session &session,
                                    const QString &userSelection, const AllDateInRange &period)
{
    const auto tickets = source.getTicketsBetween(startOfDay(period.start), endOfDay(period.end));
    if (!tickets)
        return Expected<SummaryReport>::failure(tickets.error());
    SummaryReport report;
    if (userSelection == DashboardData::all) {
        report.overall = summarizeTickets(*tickets);
    } else if (userSelection == DashboardData::allSeparate) {
        for (const UserProject &member : listedMembers(session)) {
            const QList<Ticket> own = ticketsOf(member, *tickets);
            // A member whose tickets are all cancelled still gets a row, unlike in the dashboard's
            // groups.
            if (own.isEmpty())
                continue;
            const SalesSummary summary = summarizeTickets(own);
            report.members.append({member, summary});
            for (const Ticket &ticket : own)
                report.overall.add(ticket);
        }
    } else if (const auto member = memberByEmail(session, userSelection)) {
        // An address that names no member leaves the report at all zeros.
        report.overall = summarizeTickets(ticketsOf(*member, *tickets));
    }
    return report;
}

} // namespace Tillbook
