#pragma once

#include "date_range.h"
#include "records/expected.h"
#include "records/project.h"
#include "records/ticket.h"

#include <QList>

namespace Tillbook {

class Session;
class TicketSource;

// The figures of a period for the end of the day: what was sold and bought, and how many
// cancelled tickets were left out of them.
struct SalesSummary
{
    qsizetype saleTickets = 0;
    qsizetype purchaseTickets = 0;
    double sales = 0.0; // total price of the sales
    double purchases = 0.0; // total price of the purchases
    double profit = 0.0; // profit of the sales
    qsizetype cancelledTickets = 0; // counted in none of the above

    void add(const Ticket &ticket);
    bool operator==(const SalesSummary &) const = default;
};

struct MemberSummary
{
    UserProject member;
    SalesSummary summary;
};

// A selection's summary; when separated, also one per listed member who made any ticket in the
// period (cancelled ones included), in the order of the dashboard's groups.
struct SummaryReport
{
    SalesSummary overall;
    QList<MemberSummary> members;
};

SalesSummary summarizeTickets(const QList<Ticket> &tickets);

// The summary of the tickets the dashboard would take for `userSelection` ("All",
// "All_separate" or a member's e-mail address) over the whole days of `period`. Separated, the
// overall figures cover the listed members only.
Expected<SummaryReport> loadSummary(const TicketSource &source, const Session &session,
                                    const QString &userSelection, const AllDateInRange &period);

} // namespace Tillbook
