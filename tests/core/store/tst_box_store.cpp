#include "store/box_store.h"
#include "store/user_boxes.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

Ticket makeTicket(const QString &id, bool deleted = false)
{
    Ticket ticket;
    ticket.id = id;
    ticket.dateTime = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::LocalTime);
    ticket.operationType = OperationType::sell;
    ticket.items = {TicketItem {QStringLiteral("P-1"), QStringLiteral("kg"),
                                QStringLiteral("Tomatoes"), 3.5, 2.0}};
    ticket.totalPrice = 7.0;
    ticket.userId = QStringLiteral("ali");
    ticket.totalProfit = 1.0;
    ticket.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    ticket.isDeleted = deleted;
    return ticket;
}

} // namespace

class TestBoxStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storeAndReopen();
};

void TestBoxStore::storeAndReopen()
{
    QTemporaryDir dir;
    {
        BoxStore store(dir.path());
        QVERIFY(QCoro::waitFor(openUserBoxes(store, QStringLiteral("UID_1"))).isSuccess());
        auto *box = store.box<Ticket>(ticketBoxName(QStringLiteral("UID_1")));
        QVERIFY(box);
        QVERIFY(QCoro::waitFor(box->put(QStringLiteral("T-1"), makeTicket(QStringLiteral("T-1"))))
                    .isSuccess());
        QVERIFY(
            QCoro::waitFor(box->put(QStringLiteral("T-2"), makeTicket(QStringLiteral("T-2"), true)))
                .isSuccess());
        QCOMPARE(box->size(), 2);
        QCoro::waitFor(closeUserBoxes(store, QStringLiteral("UID_1")));
        QVERIFY(!store.isOpen(ticketBoxName(QStringLiteral("UID_1"))));
    }
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("uid_1_tickets.tbox"))));
    BoxStore store(dir.path());
    QVERIFY(QCoro::waitFor(store.openBox<Ticket>(QStringLiteral("uid_1_tickets"))).isSuccess());
    auto *box = store.box<Ticket>(QStringLiteral("uid_1_tickets"));
    QVERIFY(box);
    QCOMPARE(box->size(), 2);
    QCOMPARE(*box->get(QStringLiteral("T-1")), makeTicket(QStringLiteral("T-1")));
    QCOMPARE(*box->get(QStringLiteral("T-2")), makeTicket(QStringLiteral("T-2"), true));
}

QTEST_GUILESS_MAIN(TestBoxStore)
#include "tst_box_store.moc"
