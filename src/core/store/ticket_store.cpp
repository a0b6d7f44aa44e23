/*
 * Reads and writes the tickets of the session's ticket box, and answers date-range queries and
 * low-stock checks from them. Range queries use a time index of ticket pointers sorted newest
 * first. The index is cached in m_timeIndex and rebuilt when the box or its revision changes.
 * prepareTimeIndex can build it ahead of time on the box store's I/O pool, and timeIndex takes
 * that result when it still matches. Non-administrators see only the tickets whose userId equals
 * the seller name from their e-mail.
 */
#include "ticket_store.h"

#include "box_store.h"
#include "i18n/translator.h"
#include "io/background.h"
#include "product_store.h"
#include "records/local_instants.h"
#include "session/session.h"
#include "user_boxes.h"

#include <algorithm>

namespace Tillbook {

namespace {

const QString closedBox = QStringLiteral("The ticket box is not open");

} // namespace

QString sellerName(const QString &email)
{
    // Splits at the first at sign: "x@y@z" gives "x". A string with no at sign is returned whole.
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? email : email.left(at);
}

QList<Ticket> getActiveTicketsForUser(const UserProject &member, const QList<Ticket> &tickets)
{
    const QString seller = sellerName(member.userEmail);
    QList<Ticket> result;
    for (const Ticket &ticket : tickets) {
        // Compares with the seller name, not the whole address, because tickets store that name.
        if (!ticket.isDeleted && ticket.userId == seller)
            result.append(ticket);
    }
    return result;
}

TicketStore::TicketStore(BoxStore &boxes, ProductStore &products, Session &session)
    : m_boxes(boxes)
    , m_products(products)
    , m_session(session)
{ }

Box<Ticket> *TicketStore::box() const
{
    return m_boxes.box<Ticket>(ticketBoxName(m_session.boxPrefix));
}

QCoro::Task<Result> TicketStore::addTicket(Ticket ticket)
{
    Box<Ticket> *tickets = box();
    if (!tickets)
        co_return Result::error(closedBox);
    // The ticket's id is its key, so an existing id is overwritten.
    const BoxKey key = ticket.id;
    auto storing = tickets->put(key, std::move(ticket));
    co_return co_await storing;
}

Expected<std::optional<Ticket>> TicketStore::getTicket(const QString &id) const
{
    const Box<Ticket> *tickets = box();
    if (!tickets)
        return Expected<std::optional<Ticket>>::failure(closedBox);
    const Ticket *found = tickets->get(BoxKey(id));
    // The ticket is copied out of the box, so later changes to the box do not reach the caller.
    return found ? std::optional<Ticket>(*found) : std::nullopt;
}

QCoro::Task<Result> TicketStore::addOrUpdateTickets(QList<Ticket> tickets)
{
    Box<Ticket> *box = this->box();
    if (!box)
        co_return Result::error(closedBox);
    QList<std::pair<BoxKey, Ticket>> entries;
    entries.reserve(tickets.size());
    for (Ticket &ticket : tickets)
        entries.append({ticket.id, std::move(ticket)});
    auto storing = box->putAll(std::move(entries));
    co_return co_await storing;
}

Expected<QList<Ticket>> TicketStore::getAllActiveTickets() const
{
    const Box<Ticket> *tickets = box();
    if (!tickets)
        return Expected<QList<Ticket>>::failure(closedBox);
    // A member who is not an administrator sees only what they sold.
    const auto &membership = m_session.currentMembership;
    // With no current membership, every active ticket is returned, as for an administrator.
    const bool onlyOwn = membership && !membership->isAdmin;
    const QString seller = onlyOwn ? sellerName(membership->userEmail) : QString();
    QList<Ticket> result;
    result.reserve(tickets->size());
    for (const auto &[key, ticket] : tickets->values()) {
        if (!ticket.isDeleted && (!onlyOwn || ticket.userId == seller))
            result.append(ticket);
    }
    return result;
}

TicketStore::TimeIndex TicketStore::buildTimeIndex(const Box<Ticket> &box)
{
    // Turning a local date-time into an instant costs a zone lookup: done once per change of
    // the box, not once per query, and once per day rather than once per ticket.
    TimeIndex index;
    // Pointers into the box's values are read only while the revision still matches; timeIndex
    // rebuilds the index otherwise.
    index.newestFirst.reserve(std::size_t(box.size()));
    LocalInstants instants;
    for (const auto &[key, ticket] : box.values())
        index.newestFirst.emplace_back(instants.msecsSinceEpoch(ticket.dateTime), &ticket);
    // Stable, so tickets with equal instants keep box order.
    std::stable_sort(index.newestFirst.begin(), index.newestFirst.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    index.box = &box;
    index.revision = box.revision();
    return index;
}

void TicketStore::prepareTimeIndex()
{
    const Box<Ticket> *tickets = box();
    // A busy box is skipped, and the index is then built at the first query instead.
    if (!tickets || !tickets->isIdle())
        return;
    // Writes and closing reach the values only after a job of the same one-thread pool has
    // run: none can start before this one ends.
    m_preparedIndex
        = runInBackground(m_boxes.ioPool(), [tickets] { return buildTimeIndex(*tickets); });
}

const TicketStore::TimeIndex &TicketStore::timeIndex(const Box<Ticket> &box) const
{
    if (m_preparedIndex.isValid()) {
        // takeResult waits for a background build still running; a result for another box or an
        // older revision is dropped.
        TimeIndex prepared = m_preparedIndex.takeResult();
        if (prepared.box == &box && prepared.revision == box.revision())
            m_timeIndex = std::move(prepared);
    }
    // The cached index is used while both box and revision match; otherwise it is rebuilt here, on
    // the calling thread.
    if (m_timeIndex.box != &box || m_timeIndex.revision != box.revision())
        m_timeIndex = buildTimeIndex(box);
    return m_timeIndex;
}

Expected<QList<Ticket>> TicketStore::between(const QDateTime &start, const QDateTime &end,
                                             bool activeOnly) const
{
    const Box<Ticket> *tickets = box();
    if (!tickets)
        return Expected<QList<Ticket>>::failure(closedBox);
    // Widened by one second so that tickets stamped exactly at a bound count.
    const qint64 after = start.toMSecsSinceEpoch() - 1000;
    const qint64 before = end.toMSecsSinceEpoch() + 1000;
    const auto &index = timeIndex(*tickets).newestFirst;
    // Newest first: the range runs from the first instant before `before` to the first one
    // not after `after`.
    const auto first
        = std::upper_bound(index.begin(), index.end(), before,
                           [](qint64 bound, const auto &entry) { return entry.first < bound; });
    // The search starts from `first`, so if end precedes start, last equals first and the list is
    // empty.
    const auto last
        = std::upper_bound(first, index.end(), after,
                           [](qint64 bound, const auto &entry) { return entry.first <= bound; });
    QList<Ticket> result;
    result.reserve(last - first);
    for (auto entry = first; entry != last; ++entry) {
        // Deleted tickets are skipped only for the active query; order stays newest first.
        if (!activeOnly || !entry->second->isDeleted)
            result.append(*entry->second);
    }
    return result;
}

Expected<QList<Ticket>> TicketStore::getTicketsBetween(const QDateTime &start,
                                                       const QDateTime &end) const
{
    return between(start, end, false);
}

Expected<QList<Ticket>> TicketStore::getActiveTicketsBetween(const QDateTime &start,
                                                             const QDateTime &end) const
{
    return between(start, end, true);
}

Expected<std::optional<Notice>> TicketStore::checkLowStock(const Translator &translator) const
{
    using MaybeNotice = std::optional<Notice>;
    // Stock is summed over the tickets the current member may see, so a non-administrator's count
    // reflects only their own tickets.
    const auto tickets = getAllActiveTickets();
    if (!tickets)
        return Expected<MaybeNotice>::failure(tickets.error());
    const auto low = m_products.getActiveLowStockProductsForStock(*tickets);
    if (!low)
        return Expected<MaybeNotice>::failure(low.error());
    // No low product means no notice, which is a success, not a failure.
    if (low->isEmpty())
        return MaybeNotice();
    Notice notice;
    notice.durationMs = 4000;
    notice.background = AppColors::orangeColor();
    notice.title = translator.trans(AppStrings::Low_stock) + QStringLiteral(" : ");
    // The count comes first, then a space and the translated phrase, for example "3 " followed by
    // the phrase.
    notice.message = QString::number(low->size()) + QLatin1Char(' ')
        + translator.trans(AppStrings::Products_low_stock);
    return MaybeNotice(notice);
}

} // namespace Tillbook
