/*
 * Checks TicketCreation::upTicket, which turns the chosen basket into a ticket and then stores,
 * ranks, queues, uploads, checks stock, notifies and prints it. Every collaborator is a fake that
 * appends a short line to one shared Log, so each test can compare the exact order of calls as
 * well as the result. Before each test, init builds a fresh session, a manual clock set to one
 * millisecond value, a translator and the fakes. run waits for the coroutine to end, while held
 * writes let a test act while upTicket is suspended.
 */
#include "i18n/translator.h"
#include "io/async_event.h"
#include "selling/ticket_creation.h"
#include "session/clock.h"
#include "session/session.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace Tillbook;

namespace {

// Fakes that write what they are asked into one shared log, in order.
struct Log
{
    // Entries are kept in call order; tests compare the whole list or search its joined text.
    QStringList events;
    void add(const QString &event) { events.append(event); }
};

class FakeRanking final : public ProductRanking
{
public:
    explicit FakeRanking(Log &log)
        : m_log(log)
    { }
    // All ids of one call go on one line, so a single entry means a single rank write.
    void upRankProducts(const QStringList &productIds) override
    {
        m_log.add(u"rank " + productIds.join(u' '));
    }

private:
    Log &m_log;
};

class FakeUpload final : public TicketUpload
{
public:
    explicit FakeUpload(Log &log)
        : m_log(log)
    { }
    // Logs the ticket id with the user id it is sent under; the result follows succeed.
    QCoro::Task<Result> addTicketCloud(QString userId, Ticket ticket) override
    {
        m_log.add(u"upload " + ticket.id + u" as " + userId);
        co_return succeed ? Result::success(QStringLiteral("Ticket added successfully"))
                          : Result::error(QStringLiteral("Timeout"));
    }
    bool succeed = true;

private:
    Log &m_log;
};

class FakeQueue final : public UploadQueue
{
public:
    explicit FakeQueue(Log &log)
        : m_log(log)
    { }
    // The log line marks whether the caller asked for the pending state to be shown. When failAdd
    // is set, the id is not kept and an error is returned.
    Result add(const QString &ticketId, bool showPending) override
    {
        m_log.add(u"queue " + ticketId + (showPending ? u" shown" : u""));
        if (failAdd)
            return Result::error(QStringLiteral("preferences not written"));
        ids.append(ticketId);
        return Result::success({});
    }
    // Removes every copy of the id; removing an id that is not held is no error.
    Result remove(const QString &ticketId) override
    {
        m_log.add(u"unqueue " + ticketId);
        ids.removeAll(ticketId);
        return Result::success({});
    }
    void showPending() override
    {
        m_log.add(QStringLiteral("pending shown"));
        pendingShown = true;
    }
    QStringList ids;
    bool pendingShown = false;
    bool failAdd = false;

private:
    Log &m_log;
};

class FakeArchive final : public TicketArchive
{
public:
    explicit FakeArchive(Log &log)
        : m_log(log)
    { }
    QCoro::Task<Result> addTicket(Ticket ticket) override
    {
        // Waits like a real disk write when asked to, so the caller runs on meanwhile.
        if (holdWrites)
            co_await released;
        // The store is logged only after any hold ends, so its place in the log shows when the
        // write finished.
        m_log.add(u"store " + ticket.id);
        stored.append(ticket);
        co_return fail ? Result::error(QStringLiteral("disk full")) : Result::success({});
    }
    std::optional<Notice> lowStockNotice() override
    {
        // Every call logs and returns a notice, so a test sees one whenever upTicket asks.
        m_log.add(QStringLiteral("low stock"));
        return Notice {QStringLiteral("Low stock : "), QStringLiteral("2 products"), 4000,
                       AppColors::orangeColor()};
    }
    QList<Ticket> stored;
    bool fail = false;
    bool holdWrites = false;
    // A test sets this once to let held writes go on.
    AsyncEvent released;

private:
    Log &m_log;
};

class FakePrinting final : public ReceiptPrinting
{
public:
    explicit FakePrinting(Log &log)
        : m_log(log)
    { }
    QCoro::Task<Result> printTicketCable(Ticket ticket) override
    {
        m_log.add(u"print " + ticket.id);
        // An empty refusal means success; otherwise the refusal text becomes the error message.
        co_return refusal.isEmpty() ? Result::success({}) : Result::error(refusal);
    }
    QString refusal;

private:
    Log &m_log;
};

class FakeNotices final : public NoticePresenter
{
public:
    explicit FakeNotices(Log &log)
        : m_log(log)
    { }
    void showNotice(const Notice &notice) override
    {
        // Only the title is logged; the whole notice is kept in shown for checks on message and
        // color.
        m_log.add(u"notice " + notice.title);
        shown.append(notice);
    }
    QList<Notice> shown;

private:
    Log &m_log;
};

// Products are in kilograms and titled "Title " plus their id, so a ticket line's unit and title
// can be told from its id.
Product product(const QString &id, double buy, double sell)
{
    Product made;
    made.id = id;
    made.title = QStringLiteral("Title ") + id;
    made.unit = UnitType::kg;
    made.buyPrice = buy;
    made.sellPrice = sell;
    return made;
}

} // namespace

class TestTicketCreation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void linesAndTotals_data();
    void linesAndTotals();
    void sellerFromAccount_data();
    void sellerFromAccount();
    void storedFirstThenUploaded();
    void failedUploadStaysQueued();
    void failedStoreIsTold();
    void failedQueueingIsTold_data();
    void failedQueueingIsTold();
    void cashierGetsNoLowStockNotice();
    void failedPrintIsTold_data();
    void failedPrintIsTold();
    void basketMayBeEmptiedAtOnce();
    void ticketsStartedBackToBackKeepTheirOwnIds();
    void tillsSellingInOneMillisecondMakeTwoIds();

private:
    std::optional<Ticket> run(bool isSale)
    {
        // QCoro::waitFor returns only when the task has ended, so the whole ticket flow is done
        // before the test reads the fakes.
        auto task = m_creation->upTicket(isSale);
        return QCoro::waitFor(task);
    }

    // Members are destroyed in reverse order, so m_creation goes before the session, clock,
    // translator and fakes it holds references to.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<FakeRanking> m_ranking;
    std::unique_ptr<FakeUpload> m_upload;
    std::unique_ptr<FakeQueue> m_queue;
    std::unique_ptr<FakeArchive> m_archive;
    std::unique_ptr<FakePrinting> m_printing;
    std::unique_ptr<FakeNotices> m_notices;
    std::unique_ptr<TicketCreation> m_creation;
};

void TestTicketCreation::init()
{
    m_session = std::make_unique<Session>();
    // An admin membership makes upTicket ask for the low-stock notice; tests that want no such
    // notice clear isAdmin.
    m_session->currentAccount
        = Account {QStringLiteral("uid-1"), QStringLiteral("cashier1@shop.test"), true};
    UserProject membership;
    membership.userId = QStringLiteral("uid-1");
    membership.userEmail = QStringLiteral("cashier1@shop.test");
    membership.isAdmin = true;
    m_session->currentMembership = membership;
    // Ticket ids start from this millisecond value, as the expected ids below show.
    m_clock = std::make_unique<ManualClock>(1714557600123);
    m_translator = std::make_unique<Translator>(*m_session);
    QVERIFY(m_translator->loadLoginTrans());
    m_log = std::make_unique<Log>();
    m_ranking = std::make_unique<FakeRanking>(*m_log);
    m_upload = std::make_unique<FakeUpload>(*m_log);
    m_queue = std::make_unique<FakeQueue>(*m_log);
    m_archive = std::make_unique<FakeArchive>(*m_log);
    m_printing = std::make_unique<FakePrinting>(*m_log);
    m_notices = std::make_unique<FakeNotices>(*m_log);
    // Services holds references to the fakes, which stay alive until the next init replaces them.
    m_creation = std::make_unique<TicketCreation>(
        *m_session, *m_clock, *m_translator,
        TicketCreation::Services {*m_ranking, *m_upload, *m_queue, *m_archive, *m_printing,
                                  *m_notices});
}

void TestTicketCreation::linesAndTotals_data()
{
    QTest::addColumn<bool>("isSale");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("profit");
    // Sale: P 2 × 5 + Q 0.5 × 12 + Z 0 × 2 = 16, with profit (5 − 3) × 2 + (12 − 10) × 0.5 = 5.
    // Purchase: 2 × 3 + 0.5 × 10 = 11 at buy prices, with profit 0.
    QTest::newRow("sale") << true << 16.0 << 5.0;
    QTest::newRow("purchase") << false << 11.0 << 0.0;
}

void TestTicketCreation::linesAndTotals()
{
    QFETCH(bool, isSale);
    QFETCH(double, total);
    QFETCH(double, profit);
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), isSale);
    addProductToSellBuyList(*m_session, product(QStringLiteral("Q"), 10, 12), isSale);
    addProductToSellBuyList(*m_session, product(QStringLiteral("Z"), 1, 2), isSale);
    Basket &basket = basketOf(*m_session, isSale);
    basket.setQuantity(QStringLiteral("P"), 2);
    basket.setQuantity(QStringLiteral("Q"), 0.5);
    basket.setQuantity(QStringLiteral("Z"), 0); // stays on the ticket, adds nothing

    const auto ticket = run(isSale);
    QVERIFY(ticket);
    // The id is "T-", then the clock's milliseconds, a dash and this instance's till mark.
    QCOMPARE(ticket->id, u"T-1714557600123-" + m_creation->tillMark());
    QCOMPARE(ticket->operationType, isSale ? OperationType::sell : OperationType::buy);
    QCOMPARE(ticket->items.size(), 3);
    QCOMPARE(ticket->items[0].productId, QStringLiteral("Z")); // most recently added first
    QCOMPARE(ticket->items[1].productId, QStringLiteral("Q"));
    // The unit price follows the operation: the sell price for a sale, the buy price for a
    // purchase.
    QCOMPARE(ticket->items[1].unitPrice, isSale ? 12.0 : 10.0);
    QCOMPARE(ticket->items[1].unite, QStringLiteral("kg"));
    QCOMPARE(ticket->items[1].title, QStringLiteral("Title Q"));
    QCOMPARE(ticket->totalPrice, total);
    QCOMPARE(ticket->totalProfit, profit);
    // dateTime is the clock's current local time, while updatedAt is kept in UTC.
    QCOMPARE(ticket->dateTime, m_clock->currentDateTime());
    QCOMPARE(ticket->dateTime.timeSpec(), Qt::LocalTime);
    QCOMPARE(ticket->updatedAt.timeSpec(), Qt::UTC);
    QVERIFY(!ticket->isDeleted && !ticket->notes && !ticket->paymentMethod);
    QCOMPARE(m_archive->stored.size(), 1);
    // One rank write for the whole ticket, once it is stored.
    QCOMPARE(m_log->events.mid(0, 2),
             QStringList({u"store "_qs + ticket->id, QStringLiteral("rank Z Q P")}));
}

void TestTicketCreation::sellerFromAccount_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("userId");
    // The seller is the email up to the first at sign: "a@b@c" gives "a", and an email with no at
    // sign is kept whole.
    QTest::newRow("plain") << QStringLiteral("cashier1@shop.test") << QStringLiteral("cashier1");
    QTest::newRow("two at signs") << QStringLiteral("a@b@c") << QStringLiteral("a");
    QTest::newRow("no at sign") << QStringLiteral("local") << QStringLiteral("local");
}

void TestTicketCreation::sellerFromAccount()
{
    QFETCH(QString, email);
    QFETCH(QString, userId);
    m_session->currentAccount->email = email;
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    const auto ticket = run(true);
    QVERIFY(ticket);
    QCOMPARE(ticket->userId, userId);
    // The upload goes under the member's account id, not the seller name.
    QVERIFY(m_log->events.contains(u"upload " + ticket->id + u" as uid-1"));
}

void TestTicketCreation::storedFirstThenUploaded()
{
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    const auto ticket = run(true);
    QVERIFY(ticket);
    const QString id = ticket->id;
    // The full flow on success: the ticket is stored first, the queue entry is added before the
    // upload and removed once the upload succeeds, and printing comes last, after the low-stock
    // notice.
    QCOMPARE(m_log->events,
             QStringList({u"store "_qs + id, u"rank P"_qs, u"queue "_qs + id,
                          u"upload "_qs + id + u" as uid-1", u"unqueue "_qs + id, u"low stock"_qs,
                          u"notice Low stock : "_qs, u"print "_qs + id}));
    // A successful upload leaves nothing queued and never shows the pending state.
    QVERIFY(m_queue->ids.isEmpty());
    QVERIFY(!m_queue->pendingShown);
}

void TestTicketCreation::failedUploadStaysQueued()
{
    m_upload->succeed = false;
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    const auto ticket = run(true);
    QVERIFY(ticket);
    const QString id = ticket->id;
    // A failed upload skips the unqueue and shows the pending state instead; the remaining steps
    // run as on success.
    QCOMPARE(m_log->events,
             QStringList({u"store "_qs + id, u"rank P"_qs, u"queue "_qs + id,
                          u"upload "_qs + id + u" as uid-1", u"pending shown"_qs, u"low stock"_qs,
                          u"notice Low stock : "_qs, u"print "_qs + id}));
    QCOMPARE(m_queue->ids, QStringList({id})); // the next synchronisation sends it
    QVERIFY(m_queue->pendingShown);
    // The single notice is the low-stock one.
    QVERIFY(m_notices->shown.size() == 1); // nothing said about the upload
}

void TestTicketCreation::failedStoreIsTold()
{
    m_archive->fail = true;
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    const auto ticket = run(true);
    // A failed store ends upTicket with no ticket.
    QVERIFY(!ticket);
    QCOMPARE(m_notices->shown.size(), 1);
    // The notice is red and carries the archive's message in its text.
    QCOMPARE(m_notices->shown.first().background, AppColors::redColor());
    QVERIFY(m_notices->shown.first().message.contains(QStringLiteral("disk full")));
    // Not queued (nothing local to send later), no low-stock check, nothing printed.
    QVERIFY(m_queue->ids.isEmpty());
    const QString joined = m_log->events.join(u'|');
    QVERIFY(!joined.contains(QStringLiteral("low stock")));
    QVERIFY(!joined.contains(QStringLiteral("print")));
    // The upload is still attempted even though the store failed.
    QVERIFY(joined.contains(QStringLiteral("upload")));
}

void TestTicketCreation::failedQueueingIsTold_data()
{
    QTest::addColumn<bool>("uploaded");
    // Both upload outcomes must lead to the same notice when queueing fails.
    QTest::newRow("upload then fails") << false;
    QTest::newRow("upload then succeeds") << true;
}

void TestTicketCreation::failedQueueingIsTold()
{
    QFETCH(bool, uploaded);
    m_upload->succeed = uploaded;
    m_queue->failAdd = true;
    m_session->currentMembership->isAdmin = false; // no low-stock notice in the way
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    const auto ticket = run(true);
    // The sale is on disk: it is made, uploaded and printed all the same.
    QVERIFY(ticket);
    QCOMPARE(m_archive->stored.size(), 1);
    const QString joined = m_log->events.join(u'|');
    QVERIFY(joined.contains(u"upload " + ticket->id));
    QVERIFY(joined.contains(u"print " + ticket->id));
    // Told like a failed store: a later retry cannot be counted on.
    QCOMPARE(m_notices->shown.size(), 1);
    const Notice &notice = m_notices->shown.first();
    // The title comes from the translator loaded in init.
    QCOMPARE(notice.title, m_translator->trans(AppStrings::Error));
    QCOMPARE(notice.background, AppColors::redColor());
    QVERIFY2(notice.message.contains(QStringLiteral("preferences not written")),
             qPrintable(notice.message));
}

void TestTicketCreation::cashierGetsNoLowStockNotice()
{
    m_session->currentMembership->isAdmin = false;
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    QVERIFY(run(true));
    // Without admin rights, upTicket does not call lowStockNotice at all, so nothing is logged or
    // shown.
    QVERIFY(!m_log->events.contains(QStringLiteral("low stock")));
    QVERIFY(m_notices->shown.isEmpty());
}

void TestTicketCreation::failedPrintIsTold_data()
{
    QTest::addColumn<bool>("isSale");
    QTest::addColumn<QString>("refusal");
    // The refusal text is passed to the notice as its message word for word; an empty refusal
    // stands for a successful print.
    QTest::newRow("sale, printer stopped") << true << u"The printer \"POS-80\" is stopped"_qs;
    QTest::newRow("purchase, out of paper") << false << u"media-empty"_qs;
    QTest::newRow("sale printed") << true << QString();
}

void TestTicketCreation::failedPrintIsTold()
{
    QFETCH(bool, isSale);
    QFETCH(QString, refusal);
    m_session->currentMembership->isAdmin = false; // no low-stock notice in the way
    m_printing->refusal = refusal;
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), isSale);
    const auto ticket = run(isSale);
    // The ticket is made and kept whatever the printer does.
    QVERIFY(ticket);
    QCOMPARE(m_archive->stored.size(), 1);
    if (refusal.isEmpty()) {
        QVERIFY(m_notices->shown.isEmpty());
        return;
    }
    QCOMPARE(m_notices->shown.size(), 1);
    const Notice &notice = m_notices->shown.first();
    QCOMPARE(notice.title, m_translator->trans(AppStrings::Receipt_not_printed));
    QCOMPARE(notice.message, refusal);
    QCOMPARE(notice.background, AppColors::redColor());
    // The print notice is the last entry in the log, after printing.
    QCOMPARE(m_log->events.last(), u"notice "_qs + notice.title);
}

void TestTicketCreation::basketMayBeEmptiedAtOnce()
{
    // Holding the write suspends upTicket inside addTicket, so the basket is emptied while the
    // ticket is still being made.
    m_archive->holdWrites = true;
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    auto task = m_creation->upTicket(true);
    videTableAfterSellOrBuyDone(*m_session, true); // as the sale button does, at once
    m_archive->released.set();
    const auto ticket = QCoro::waitFor(task);
    QVERIFY(ticket);
    // The ticket still has the line and total it had at the start, so upTicket read the basket
    // before the store it waits on.
    QCOMPARE(ticket->items.size(), 1);
    QCOMPARE(ticket->totalPrice, 5.0);
}

void TestTicketCreation::ticketsStartedBackToBackKeepTheirOwnIds()
{
    m_archive->holdWrites = true;
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    // Both tickets start while the first store is held, and the clock never moves.
    auto first = m_creation->upTicket(true);
    videTableAfterSellOrBuyDone(*m_session, true);
    addProductToSellBuyList(*m_session, product(QStringLiteral("Q"), 10, 12), true);
    auto second = m_creation->upTicket(true); // same millisecond on the clock
    m_archive->released.set();
    const auto one = QCoro::waitFor(first);
    const auto two = QCoro::waitFor(second);
    QVERIFY(one && two);
    QCOMPARE(one->id, u"T-1714557600123-" + m_creation->tillMark());
    // The second id gets the next millisecond, 123 then 124, so ids made by one instance within
    // one millisecond still differ.
    QCOMPARE(two->id, u"T-1714557600124-" + m_creation->tillMark());
    QCOMPARE(one->items.first().productId, QStringLiteral("P"));
    QCOMPARE(two->items.first().productId, QStringLiteral("Q"));
    QCOMPARE(m_archive->stored.size(), 2);
    // generateIdTicket alone gives "T-" and the milliseconds, with no till mark.
    QCOMPARE(generateIdTicket(1714557600123), QStringLiteral("T-1714557600123"));
}

void TestTicketCreation::tillsSellingInOneMillisecondMakeTwoIds()
{
    // A mark is drawn at random: another till may draw the same one, once in a million.
    std::unique_ptr<TicketCreation> otherTill;
    // Up to three new TicketCreation instances are drawn until one has a different mark; the check
    // after the loop fails if all three matched.
    for (int attempt = 0;
         attempt < 3 && (!otherTill || otherTill->tillMark() == m_creation->tillMark()); ++attempt)
        otherTill = std::make_unique<TicketCreation>(
            *m_session, *m_clock, *m_translator,
            TicketCreation::Services {*m_ranking, *m_upload, *m_queue, *m_archive, *m_printing,
                                      *m_notices});
    QVERIFY(otherTill->tillMark() != m_creation->tillMark());
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    const auto here = run(true);
    addProductToSellBuyList(*m_session, product(QStringLiteral("P"), 3, 5), true);
    // The other till, on the same clock, also gets the unbumped millisecond, as the pattern below
    // shows, so only the mark keeps the two ids apart.
    auto elsewhere = otherTill->upTicket(true);
    const auto there = QCoro::waitFor(elsewhere);
    QVERIFY(here && there);
    QVERIFY(here->id != there->id);
    // The prefix readers rely on stays: "T-" and the milliseconds, then the mark.
    static const QRegularExpression form(QStringLiteral("^T-1714557600123-[0-9a-z]{4}$"));
    // The mark is four lowercase letters or digits.
    QVERIFY2(form.match(here->id).hasMatch(), qPrintable(here->id));
    QVERIFY2(form.match(there->id).hasMatch(), qPrintable(there->id));
}

QTEST_GUILESS_MAIN(TestTicketCreation)
#include "tst_ticket_creation.moc"
