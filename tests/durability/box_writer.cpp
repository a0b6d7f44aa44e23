// Stores tickets in a ticket box as fast as it can until it is killed. Before each store it
// prints "put ID VERSION", after the store has returned "ok ID VERSION": a ticket with an "ok"
// line must survive any crash. Every `rewriteEvery`-th store writes one of the last few
// tickets again with changed fields, so obsolete frames pile up and the box compacts itself.
//
// box_writer FOLDER BOX ID_PREFIX REWRITE_EVERY
#include "sample_ticket.h"
#include "store/box_store.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <cstdio>

using namespace Tillbook;

namespace {

void report(const char *what, const QString &id, int version)
{
    std::printf("%s %s %d\n", what, qPrintable(id), version);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: box_writer FOLDER BOX ID_PREFIX REWRITE_EVERY\n");
        return 2;
    }
    const QString prefix = arguments.at(3);
    const int rewriteEvery = arguments.at(4).toInt();

    BoxStore store(arguments.at(1));
    auto opening = store.openBox<Ticket>(arguments.at(2));
    const Result opened = QCoro::waitFor(opening);
    if (!opened.isSuccess()) {
        std::fprintf(stderr, "box_writer: %s\n", qPrintable(opened.message));
        return 1;
    }
    Box<Ticket> *box = store.box<Ticket>(arguments.at(2));

    constexpr int recentCount = 4;
    QStringList recent;
    QHash<QString, int> versions;
    int nextNumber = 0;
    for (qint64 round = 1;; ++round) {
        QString id;
        if (rewriteEvery > 0 && round % rewriteEvery == 0 && !recent.isEmpty()) {
            id = recent.at(int(round / rewriteEvery % recent.size()));
            ++versions[id];
        } else {
            id = prefix + QString::number(nextNumber++);
            versions.insert(id, 0);
            recent.append(id);
            if (recent.size() > recentCount)
                recent.removeFirst();
        }
        const int version = versions.value(id);
        report("put", id, version);
        auto storing = box->put(id, sampleTicket(id, version));
        const Result stored = QCoro::waitFor(storing);
        if (!stored.isSuccess()) {
            std::fprintf(stderr, "box_writer: %s\n", qPrintable(stored.message));
            return 1;
        }
        report("ok", id, version);
    }
}
