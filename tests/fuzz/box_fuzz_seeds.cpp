// Writes the fuzzer's seed boxes into a folder: a ticket box, a product box and a box of plain
// values, each with a rewrite and a deletion, so that every type code and both key forms
// appear. The committed corpus in tests/fuzz/corpus is its output.
//
// box_fuzz_seeds FOLDER
#include "store/box_store.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace Tillbook;

namespace {

// A fixed instant with a nonzero millisecond part, shared by every seed record, so that no record
// depends on the clock at the time of the run.
const QDateTime morning(QDate(2024, 5, 1), QTime(9, 30, 0, 250), Qt::UTC);

// The line count picks the variant: 2 lines make a buy and any other count a sell, and only 3
// lines set a card payment, so T-1, T-2 and T-3 between them cover both operation types and a
// present and an absent payment method.
Ticket ticket(const QString &id, int lineCount)
{
    Ticket ticket;
    ticket.id = id;
    // Local time here but UTC in updatedAt, so both kinds of time reach the encoder in one record.
    ticket.dateTime = morning.toLocalTime();
    ticket.operationType = lineCount == 2 ? OperationType::buy : OperationType::sell;
    for (int line = 0; line < lineCount; ++line)
        ticket.items.append(TicketItem {QStringLiteral("P-%1").arg(line), QStringLiteral("kg"),
                                        QStringLiteral("Tomates à l'ancienne"), 2.5, line + 0.5});
    ticket.totalPrice = 7.25;
    ticket.userId = QStringLiteral("cashier");
    ticket.paymentMethod = lineCount == 3 ? std::optional(QStringLiteral("card")) : std::nullopt;
    ticket.totalProfit = 1.5;
    ticket.updatedAt = morning;
    return ticket;
}

// A complete product sets stock, description, category and expiration; an incomplete one has an
// Arabic title, the piece unit and leaves those optional fields unset, so both present and absent
// optionals are written.
Product product(const QString &id, bool complete)
{
    Product product;
    product.id = id;
    product.title = complete ? QStringLiteral("Olive oil") : QStringLiteral("زيت زيتون");
    product.unit = complete ? UnitType::liter : UnitType::piece;
    product.buyPrice = 4.2;
    product.sellPrice = 5.9;
    product.barcode = QStringLiteral("6111234567890");
    if (complete) {
        product.stock = 12;
        product.description = QStringLiteral("First press");
        product.category = QStringLiteral("Grocery");
    }
    product.dateTime = morning;
    product.updatedAt = morning.addDays(1).toLocalTime();
    product.hasExpiration = complete;
    return product;
}

template<typename Record>
bool fill(BoxStore &store, const QString &name, QList<std::pair<BoxKey, Record>> entries,
          const BoxKey &removed)
{
    auto opening = store.openBox<Record>(name);
    if (!QCoro::waitFor(opening).isSuccess())
        return false;
    Box<Record> *box = store.box<Record>(name);
    // One write per entry, as the till stores them.
    for (auto &[key, record] : entries) {
        auto storing = box->put(key, record);
        if (!QCoro::waitFor(storing).isSuccess())
            return false;
    }
    // The removal comes after every put, so it writes a deletion frame for a key that already has
    // a value frame.
    auto removing = box->remove(removed);
    if (!QCoro::waitFor(removing).isSuccess())
        return false;
    // The close result is not checked; the return value comes from deleting the lock file, so a
    // box whose lock file is already gone counts as a failure.
    auto closing = store.closeBox(name);
    QCoro::waitFor(closing);
    return QFile::remove(QDir(store.directory()).filePath(name + BoxFile::lockExtension));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (application.arguments().size() != 2) {
        std::fprintf(stderr, "usage: box_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QString folder = application.arguments().at(1);
    // Old frame files are deleted first so each box is written from empty rather than on top of an
    // earlier run's frames.
    for (const QString &name :
         {QStringLiteral("tickets"), QStringLiteral("products"), QStringLiteral("values")})
        QFile::remove(QDir(folder).filePath(name + BoxFile::frameExtension));
    BoxStore store(folder);

    // T-1 is stored again as this cancelled copy after its first version, and T-2 is removed, so
    // the ticket box gets both a rewrite and a deletion.
    Ticket cancelled = ticket(QStringLiteral("T-1"), 1);
    cancelled.isDeleted = true;
    cancelled.notes = QStringLiteral("wrong scale");
    const bool tickets = fill<Ticket>(store, QStringLiteral("tickets"),
                                      {{QStringLiteral("T-1"), ticket(QStringLiteral("T-1"), 1)},
                                       {QStringLiteral("T-2"), ticket(QStringLiteral("T-2"), 2)},
                                       {QStringLiteral("T-3"), ticket(QStringLiteral("T-3"), 3)},
                                       {QStringLiteral("T-1"), cancelled}},
                                      QStringLiteral("T-2"));

    const bool products
        = fill<Product>(store, QStringLiteral("products"),
                        {{QStringLiteral("oil"), product(QStringLiteral("oil"), true)},
                         {QStringLiteral("oil-2"), product(QStringLiteral("oil-2"), false)},
                         {QStringLiteral("old"), product(QStringLiteral("old"), false)}},
                        QStringLiteral("old"));

    // One value of each plain kind, the empty BoxValue included; key 8 nests this list beside an
    // empty list, and key 9 is stored empty and then removed.
    const BoxValue list {BoxValue::List {BoxValue {qint64(-42)}, BoxValue {2.5}, BoxValue {true},
                                         BoxValue {}, BoxValue {QStringLiteral("text")},
                                         BoxValue {morning}, BoxValue {OperationType::sell},
                                         BoxValue {UnitType::meter}}};
    const bool values = fill<BoxValue>(
        store, QStringLiteral("values"),
        {{7u, list},
         {QStringLiteral("ticket"), BoxValue {ticket(QStringLiteral("T-9"), 1)}},
         {QStringLiteral("product"), BoxValue {product(QStringLiteral("P-9"), true)}},
         {8u, BoxValue {BoxValue::List {list, BoxValue {BoxValue::List {}}}}},
         {9u, BoxValue {}}},
        9u);

    // All three boxes are attempted even when one fails; any failure makes the exit code 1.
    if (!tickets || !products || !values) {
        std::fprintf(stderr, "box_fuzz_seeds: cannot write the boxes in %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
