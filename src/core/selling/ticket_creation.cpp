#include "ticket_creation.h"

#include "i18n/translator.h"
#include "session/clock.h"
#include "session/session.h"
#include "store/ticket_store.h"

#include <QRandomGenerator>

namespace Tillbook {

QString generateIdTicket(qint64 msecsSinceEpoch, const QString &tillMark)
{
    const QString id = QStringLiteral("T-") + QString::number(msecsSinceEpoch);
    return tillMark.isEmpty() ? id : id + u'-' + tillMark;
}

QString newTillMark()
{
    static constexpr char16_t alphabet[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    QString mark;
    for (int index = 0; index < 4; ++index)
        mark += QChar(alphabet[QRandomGenerator::system()->bounded(36)]);
    return mark;
}

TicketCreation::TicketCreation(Session &session, const Clock &clock, const Translator &translator,
                               Services services)
    : m_session(session)
    , m_clock(clock)
    , m_translator(translator)
    , m_services(services)
{ }

void TicketCreation::tellNotSaved(const QString &detail)
{
    m_services.notices.showNotice({m_translator.trans(AppStrings::Error),
                                   m_translator.trans(AppStrings::Add_Filed) + u": " + detail, 4000,
                                   AppColors::redColor()});
}

QString TicketCreation::nextTicketId(qint64 msecsSinceEpoch)
{
    // Two tickets made within one millisecond would share an id and the second would replace
    // the first in the box and in the cloud: ids only ever grow.
    m_lastIdMsecs = std::max(msecsSinceEpoch, m_lastIdMsecs + 1);
    return generateIdTicket(m_lastIdMsecs, m_tillMark);
}

Ticket TicketCreation::ticketFromBasket(bool isSale) const
{
    const Basket &basket = isSale ? m_session.saleBasket : m_session.purchaseBasket;
    Ticket ticket;
    ticket.operationType = isSale ? OperationType::sell : OperationType::buy;
    for (const Product &product : basket.products()) {
        const QString productId = product.id.value_or(QString());
        const double quantity = basket.quantity(productId);
        const double price = isSale ? product.sellPrice : product.buyPrice;
        ticket.items.append(
            TicketItem {productId, enumName(product.unit), product.title, price, quantity});
        ticket.totalPrice += price * quantity;
        if (isSale)
            ticket.totalProfit += (product.sellPrice - product.buyPrice) * quantity;
    }
    return ticket;
}

QCoro::Task<std::optional<Ticket>> TicketCreation::upTicket(bool isSale)
{
    // Everything the basket holds is read before the first wait.
    Ticket ticket = ticketFromBasket(isSale);
    QStringList soldIds;
    for (const TicketItem &line : ticket.items)
        soldIds.append(line.productId);

    if (!m_session.currentAccount || !m_session.currentMembership) {
        tellNotSaved(QStringLiteral("no project is open"));
        co_return std::nullopt;
    }
    ticket.id = nextTicketId(m_clock.currentMSecsSinceEpoch());
    ticket.dateTime = m_clock.currentDateTime();
    ticket.userId = sellerName(m_session.currentAccount->email);
    ticket.updatedAt = m_clock.currentDateTimeUtc();
    const QString memberUserId = m_session.currentMembership->userId;
    const bool isAdmin = m_session.currentMembership->isAdmin;

    // The sale goes to disk first: a crash or power cut during the upload must not lose it.
    auto storing = m_services.archive.addTicket(ticket);
    const Result stored = co_await storing;
    // The ranks wait for the sale: their write is not worth a moment of its safety.
    m_services.ranking.upRankProducts(soldIds);
    if (!stored.isSuccess()) {
        tellNotSaved(stored.message);
        // Still try the cloud, so that the sale is kept somewhere; nothing local refers to it.
        auto uploading = m_services.upload.addTicketCloud(memberUserId, ticket);
        co_await uploading;
        co_return std::nullopt;
    }
    // Queued before the upload starts, so that an interrupted upload is retried by the next
    // synchronisation; the indicator only comes on if the upload fails. A sale the queue
    // could not take would never be retried: the cashier is told, as for a failed store.
    const Result queued = m_services.queue.add(ticket.id, false);
    if (!queued.isSuccess())
        tellNotSaved(queued.message);

    auto uploading = m_services.upload.addTicketCloud(memberUserId, ticket);
    const Result uploaded = co_await uploading;
    if (uploaded.isSuccess())
        m_services.queue.remove(ticket.id);
    else
        m_services.queue.showPending();

    if (isAdmin) {
        if (const auto notice = m_services.archive.lowStockNotice())
            m_services.notices.showNotice(*notice);
    }

    auto printing = m_services.printing.printTicketCable(ticket);
    const Result printed = co_await printing;
    // The sale is kept whatever the printer does; the cashier must know the customer got no
    // receipt, to print it again from the ticket list.
    if (!printed.isSuccess())
        m_services.notices.showNotice({m_translator.trans(AppStrings::Receipt_not_printed),
                                       printed.message, 4000, AppColors::redColor()});
    co_return ticket;
}

} // namespace Tillbook
