#pragma once

#include "records/project.h"
#include "records/ticket.h"

#include <QList>

namespace Tillbook {

// What a member did: the number of their tickets and the sum of those tickets' profits.
struct MemberActivity
{
    int tickets = 0;
    double profit = 0;

    bool operator==(const MemberActivity &) const = default;
};

// The activity of each member, in the members' order, from the tickets that are not deleted
// and whose seller name is the part of the member's e-mail before its first "@" (exact
// letter case, as ticket creation writes it). One pass over the tickets, whatever the number
// of members.
QList<MemberActivity> memberActivity(const QList<UserProject> &members,
                                     const QList<Ticket> &tickets);

} // namespace Tillbook
