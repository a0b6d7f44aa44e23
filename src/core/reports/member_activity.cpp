/*
 * Counts each member's tickets that are not deleted and sums their profits. It matches each
 * ticket's userId against seller names derived from the members' e-mails.
 */
#include "member_activity.h"

#include "store/ticket_store.h"

#include <QHash>

namespace Tillbook {

QList<MemberActivity> memberActivity(const QList<UserProject> &members,
                                     const QList<Ticket> &tickets)
{
    QList<MemberActivity> activity(members.size());
    // Two memberships may share a seller name (a@x.com and a@y.com): both get its tickets.
    QMultiHash<QString, qsizetype> bySeller;
    for (qsizetype index = 0; index < members.size(); ++index)
        bySeller.insert(sellerName(members[index].userEmail), index);
    for (const Ticket &ticket : tickets) {
        if (ticket.isDeleted || !ticket.userId)
            continue;
        // Equal keys sit together in a QMultiHash, so the walk stops at the first other key. A
        // ticket matching two members counts for both.
        for (auto it = bySeller.constFind(*ticket.userId);
             it != bySeller.cend() && it.key() == *ticket.userId; ++it) {
            ++activity[*it].tickets;
            activity[*it].profit += ticket.totalProfit;
        }
    }
    return activity;
}

} // namespace Tillbook
