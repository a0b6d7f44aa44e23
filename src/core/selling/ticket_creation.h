#pragma once

#include "records/result.h"
#include "records/ticket.h"
#include "session/notice.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Tillbook {

class Clock;
class Session;
class Translator;

// What ticket creation hands its work to. Each is a small interface so the flow can be wired
// to the real stores, cloud and printer, or to fakes in tests.
class ProductRanking
{
public:
    virtual ~ProductRanking() = default;
    // One more sales-rank point for each product of a ticket's lines; failures do not concern
    // the sale.
    virtual void upRankProducts(const QStringList &productIds) = 0;
};

class TicketUpload
{
public:
    virtual ~TicketUpload() = default;
    // Writes the ticket to the project's cloud copy under the member's user id.
    virtual QCoro::Task<Result> addTicketCloud(QString userId, Ticket ticket) = 0;
};

class UploadQueue
{
public:
    virtual ~UploadQueue() = default;
    // Queues the id for the next synchronisation (no duplicates); `showPending` also turns
    // on the pending-upload indicator.
    virtual Result add(const QString &ticketId, bool showPending) = 0;
    virtual Result remove(const QString &ticketId) = 0;
    virtual void showPending() = 0;
};

class TicketArchive
{
public:
    virtual ~TicketArchive() = default;
    // Stores the ticket durably in the local box.
    virtual QCoro::Task<Result> addTicket(Ticket ticket) = 0;
    // The low-stock notice to show, if any product is low.
    virtual std::optional<Notice> lowStockNotice() = 0;
};

class ReceiptPrinting
{
public:
    virtual ~ReceiptPrinting() = default;
    // Prints the receipt when the paper settings and the printer choice allow. Not printing
    // by their choice is a success; a failure says why the receipt did not come out.
    virtual QCoro::Task<Result> printTicketCable(Ticket ticket) = 0;
};

class NoticePresenter
{
public:
    virtual ~NoticePresenter() = default;
    virtual void showNotice(const Notice &notice) = 0;
};

// "T-" and the instant in whole milliseconds since 1970-01-01 UTC, then "-" and the mark of
// the till that made it, so that two tills selling in one millisecond make two tickets. Ids
// made before tills had marks end with the milliseconds; every reader keeps an id whole (a
// key, a text on the receipt), so both forms stay readable side by side.
QString generateIdTicket(qint64 msecsSinceEpoch, const QString &tillMark = {});
// A fresh till mark: four random lower-case letters and digits.
QString newTillMark();

// Turns a basket into a ticket and records it everywhere it must go. One object lives for the
// whole run and owns the tickets it has started.
class TicketCreation
{
public:
    struct Services
    {
        ProductRanking &ranking;
        TicketUpload &upload;
        UploadQueue &queue;
        TicketArchive &archive;
        ReceiptPrinting &printing;
        NoticePresenter &notices;
    };

    TicketCreation(Session &session, const Clock &clock, const Translator &translator,
                   Services services);

    // Makes a sale (isSale) or purchase ticket from the basket. The lines and totals are read
    // before anything is awaited, so the caller may empty the basket as soon as this returns
    // its task. The ticket is on disk and queued for upload before the upload starts; a failed
    // upload leaves it queued and is silent; a failed store and a receipt that could not be
    // printed are told to the cashier. Resolves to the ticket made, or nothing when it could not be
    // made.
    QCoro::Task<std::optional<Ticket>> upTicket(bool isSale);

    // The ticket the basket would give, without recording it (ids and times still to come).
    Ticket ticketFromBasket(bool isSale) const;

    // The mark this till puts in its ticket ids, drawn once per run.
    const QString &tillMark() const { return m_tillMark; }

private:
    QString nextTicketId(qint64 msecsSinceEpoch);

    void tellNotSaved(const QString &detail);

    Session &m_session;
    const Clock &m_clock;
    const Translator &m_translator;
    Services m_services;
    const QString m_tillMark = newTillMark();
    qint64 m_lastIdMsecs = 0;
};

} // namespace Tillbook
