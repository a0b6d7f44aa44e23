/*
 * Generates a reproducible grocery shop for the benchmarks: products and tickets drawn from a
 * seeded QRandomGenerator on a timeline anchored at a local-time opening day, sized by environment
 * variables. TicketFactory keeps the products, its generator and a running clock, so successive
 * next() and take() calls continue one timeline. fillTicketBox writes tickets into a box, and
 * timeTicketBoxOpening times reopening it with only the open inside the timer.
 */
#include "shop_data.h"

#include "store/box_frames.h"
#include "store/box_store.h"
#include "store/box_value.h"

#include <QCoroTask>
#include <QDateTime>
#include <QtGlobal>

#include <algorithm>
#include <array>

#include <benchmark/benchmark.h>

namespace Tillbook::Bench {

namespace {

int countFromEnvironment(const char *name, int fallback)
{
    // A value that is not a number, zero or negative falls back, so "0" or "abc" in the variable
    // gives the default.
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Words a grocery's product titles are made of; a few are French or Arabic so that texts are
// not all ASCII, as in the shops this till serves.
constexpr std::array<const char16_t *, 32> titleWords = {
    u"Tomatoes", u"Olive oil", u"Rice",      u"Sugar",    u"Flour",     u"Green tea", u"Milk",
    u"Couscous", u"Lentils",   u"Chickpeas", u"Dates",    u"Honey",     u"Butter",    u"Yoghurt",
    u"Coffee",   u"Soap",      u"Semolina",  u"Biscuits", u"Café",      u"Pâtes",     u"Thé vert",
    u"Crème",    u"Fèves",     u"Épices",    u"سكر",      u"زيت زيتون", u"أرز",       u"شاي",
    u"حليب",     u"دقيق",      u"Cumin",     u"Paprika"};
constexpr std::array<const char16_t *, 8> sizes
    = {u"1kg", u"500g", u"1L", u"2L", u"250g", u"6x1L", u"5kg", u"330ml"};
constexpr std::array<const char16_t *, 4> sellers = {u"amina", u"karim", u"sofia", u"youssef"};

QString word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A product title of 10 to 20 characters.
QString makeTitle(QRandomGenerator &random)
{
    // A word and a size may be short, as "Rice 1L" at 7 characters, which then takes a second word
    // ("Rice 1L Dates", 13); above 20 it is cut and trimmed, and dots pad anything still under 10.
    QString title = word(titleWords[random.bounded(int(titleWords.size()))]);
    title += QLatin1Char(' ') + word(sizes[random.bounded(int(sizes.size()))]);
    if (title.size() < 10)
        title += QLatin1Char(' ') + word(titleWords[random.bounded(int(titleWords.size()))]);
    if (title.size() > 20)
        title = title.left(20).trimmed();
    while (title.size() < 10)
        title += QLatin1Char('.');
    return title;
}

// Money keeps two decimals.
double cents(double value)
{
    // Rounds to the nearest cent: 3.456 becomes 345.6, rounds to 346, and returns 3.46.
    return double(qRound64(value * 100.0)) / 100.0;
}

// 2 January 2023, 08:00 local time: the first product and ticket are made from there.
qint64 openingDay()
{
    return QDateTime(QDate(2023, 1, 2), QTime(8, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

} // namespace

int ticketCount()
{
    return countFromEnvironment("TILLBOOK_BENCH_TICKETS", 100000);
}

int productCount()
{
    return countFromEnvironment("TILLBOOK_BENCH_PRODUCTS", 5000);
}

QList<Product> makeProducts(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<Product> products;
    products.reserve(count);
    // Products are entered before the shop opens, a few seconds apart.
    qint64 milliseconds = openingDay() - qint64(count) * 4000;
    for (int index = 0; index < count; ++index) {
        milliseconds += 1000 + random.bounded(6000);
        Product product;
        product.id = QStringLiteral("P-%1").arg(milliseconds);
        product.title = makeTitle(random);
        product.unit = UnitType(random.bounded(int(enumCount<UnitType>())));
        product.buyPrice = cents(0.5 + random.bounded(4000) / 100.0);
        // Buy prices run from 0.50 to 40.49 and sell prices are 1.10 to 1.49 times them, rounded
        // to cents.
        product.sellPrice = cents(product.buyPrice * (1.1 + random.bounded(40) / 100.0));
        product.barcode = QString::number(6111000000000LL + random.bounded(999999999));
        product.category
            = random.bounded(3) == 0 ? std::optional<QString>() : QStringLiteral("Épicerie");
        product.dateTime = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
        product.isActive = random.bounded(20) != 0;
        product.updatedAt = QDateTime::fromMSecsSinceEpoch(milliseconds + 300, Qt::UTC);
        products.append(std::move(product));
    }
    return products;
}

TicketFactory::TicketFactory(QList<Product> products, quint32 seed)
    : m_products(std::move(products))
    , m_random(seed)
    , m_milliseconds(openingDay())
{
    // line() draws an index with bounded(size), which needs at least one product.
    Q_ASSERT(!m_products.isEmpty());
}

TicketItem TicketFactory::line(OperationType operation)
{
    const Product &product = m_products.at(m_random.bounded(int(m_products.size())));
    const bool weighed = product.unit == UnitType::kg || product.unit == UnitType::liter;
    TicketItem item;
    item.productId = *product.id;
    item.unite = enumName(product.unit);
    item.title = product.title;
    // Purchases take 10 to 40 items; sales take 0.25 to 3.24 of a kg or liter product, else 1 to 3
    // pieces.
    if (operation == OperationType::buy) {
        item.unitPrice = product.buyPrice;
        item.quantity = 10 + m_random.bounded(31);
    } else {
        item.unitPrice = product.sellPrice;
        item.quantity = weighed ? cents(0.25 + m_random.bounded(300) / 100.0)
                                : double(1 + m_random.bounded(3));
    }
    return item;
}

Ticket TicketFactory::next()
{
    Ticket ticket;
    // The clock moves at least a minute per ticket, so ids are unique; 100,000 tickets at about
    // five minutes each span nearly 347 days.
    ticket.id = QStringLiteral("T-%1").arg(m_milliseconds);
    ticket.dateTime = QDateTime::fromMSecsSinceEpoch(m_milliseconds, Qt::LocalTime);
    ticket.operationType = m_random.bounded(100) < 12 ? OperationType::buy : OperationType::sell;
    double cost = 0.0;
    for (int index = 0; index < 3; ++index) {
        TicketItem item = line(ticket.operationType);
        ticket.totalPrice += item.unitPrice * item.quantity;
        // A line's cost is its price without a 25% margin: a sale totalling 10.00 costs 8.00 and
        // earns 2.00 profit; purchases record no profit.
        cost += item.quantity * (item.unitPrice / 1.25);
        ticket.items.append(std::move(item));
    }
    ticket.totalPrice = cents(ticket.totalPrice);
    ticket.totalProfit
        = ticket.operationType == OperationType::sell ? cents(ticket.totalPrice - cost) : 0.0;
    ticket.userId = word(sellers[m_random.bounded(int(sellers.size()))]);
    if (m_random.bounded(20) == 0)
        ticket.notes = QStringLiteral("Livraison demain");
    ticket.paymentMethod
        = m_random.bounded(4) == 0 ? QStringLiteral("card") : QStringLiteral("cash");
    ticket.updatedAt
        = QDateTime::fromMSecsSinceEpoch(m_milliseconds + 40 + m_random.bounded(900), Qt::UTC);
    ticket.isDeleted = m_random.bounded(100) == 0;
    // The next customer comes one to nine minutes later.
    m_milliseconds += 60000 + m_random.bounded(480000);
    return ticket;
}

QList<Ticket> TicketFactory::take(int count)
{
    QList<Ticket> tickets;
    tickets.reserve(count);
    // The factory's clock and generator carry over, so a second take continues where the first
    // stopped.
    for (int index = 0; index < count; ++index)
        tickets.append(next());
    return tickets;
}

QString shopTicketBox()
{
    return QStringLiteral("shop_tickets");
}

void fillTicketBox(BoxStore &store, const QString &name, const QList<Ticket> &tickets)
{
    const Result opened = QCoro::waitFor(store.openBox<Ticket>(name));
    if (!opened.isSuccess())
        qFatal("Cannot open the box %s: %s", qPrintable(name), qPrintable(opened.message));
    Box<Ticket> *box = store.box<Ticket>(name);
    // Tickets go in chunks of 10,000: 25,000 tickets make three putAll calls, the last with 5,000;
    // an empty list writes nothing but still opens and closes the box.
    constexpr qsizetype chunk = 10000;
    for (qsizetype start = 0; start < tickets.size(); start += chunk) {
        QList<std::pair<BoxKey, Ticket>> entries;
        const qsizetype end = std::min(tickets.size(), start + chunk);
        entries.reserve(end - start);
        for (qsizetype index = start; index < end; ++index)
            entries.append({tickets.at(index).id, tickets.at(index)});
        const Result stored = QCoro::waitFor(box->putAll(std::move(entries)));
        if (!stored.isSuccess())
            qFatal("Cannot fill the box %s: %s", qPrintable(name), qPrintable(stored.message));
    }
    QCoro::waitFor(store.closeBox(name));
}

void timeTicketBoxOpening(benchmark::State &state, BoxStore &store, const QString &name,
                          qsizetype tickets)
{
    for (auto _ : state) {
        const Result opened = QCoro::waitFor(store.openBox<Ticket>(name));
        state.PauseTiming();
        const Box<Ticket> *box = store.box<Ticket>(name);
        // An open counts only when it succeeded and the box holds exactly the expected number of
        // tickets.
        const bool complete = opened.isSuccess() && box && box->size() == tickets;
        // Closing frees the records: not part of opening.
        QCoro::waitFor(store.closeBox(name));
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError(opened.isSuccess() ? "the box lost tickets"
                                                   : qPrintable(opened.message));
            break;
        }
    }
}

QByteArray ticketFrame(const Ticket &ticket)
{
    // The frame holds one record: the ticket's id as key and its value written by
    // writeTicketValue.
    QByteArray frame;
    BoxFrames::append(frame, BoxKey(ticket.id),
                      [&ticket](ByteWriter &writer) { writeTicketValue(writer, ticket); });
    return frame;
}

} // namespace Tillbook::Bench
