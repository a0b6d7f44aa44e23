/*
 * Tests a DocumentStore taken from a backend under test, built afresh in a new temporary folder
 * before each test function and torn down after it. Each test writes with setDocument or
 * updateDocument and checks the results through getDocument, listDocuments and queryGreaterThan.
 * Every coroutine is awaited synchronously through run, so all steps happen in order. The tests
 * cover how value types survive a round trip, which writes are refused, update semantics, strict
 * and ordered time queries, and listing scope. The last test opens an EmbeddedBackend directly on
 * a manual clock to check that server times only increase across a clock that stands still, a
 * clock that goes back, and a reopen.
 */
#include "cloud_test_support.h"
#include "embedded_backend.h"
#include "records/map_values.h"
#include "session/clock.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// Blocks in QCoro::waitFor until the task finishes and returns its result, so a test never moves
// on while a store call is still pending.
template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// Keeps the ids in the list's own order, so comparing the result with a QStringList also checks
// ordering.
QStringList idsOf(const DocumentList &list)
{
    QStringList ids;
    for (const Document &document : list.documents)
        ids.append(document.id);
    return ids;
}

// A collection path of three segments; at() appends an id to make a document path of four
// segments.
const QString collection = QStringLiteral("PROJECTS_PRODUCTS/12345678/DATA");

QString at(const QString &id)
{
    return collection + u'/' + id;
}

} // namespace

class TestDocumentStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void roundTripKeepsTypes();
    void refusedWrites_data();
    void refusedWrites();
    void updateOnlyExisting();
    void greaterThanIsStrictAndOrdered();
    void listingHoldsOnlyThatCollection();
    void serverTimesOnlyIncrease();

private:
    // Recreated in init, so each test function starts with an empty store in its own folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BackendUnderTest> m_backend;
    // Points into m_backend and is not owned; it is valid only while m_backend lives.
    DocumentStore *m_store = nullptr;
};

void TestDocumentStore::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_backend = makeBackendUnderTest(m_folder->path());
    m_store = &m_backend->documents();
}

void TestDocumentStore::cleanup()
{
    // The backend is reset before the folder, so it is gone before the temporary folder it was
    // opened in is removed.
    m_backend.reset();
    m_folder.reset();
}

// Writes one document holding every value kind and checks each type read back. Ints come back as
// LongLong, 3.0 stays Double, null stays null, a list of maps survives, and the timestamp marker
// becomes a UTC QDateTime.
void TestDocumentStore::roundTripKeepsTypes()
{
    const QVariantMap line {{QStringLiteral("productId"), QStringLiteral("P-1")},
                            {QStringLiteral("quantity"), 1.5}};
    const QVariantMap fields {
        {QStringLiteral("text"), QStringLiteral("Café \"noir\" / 1")},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("count"), 42},
        {QStringLiteral("big"), qint64(1) << 60},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("wholeReal"), 3.0},
        {QStringLiteral("nothing"), QVariant::fromValue(nullptr)},
        {QStringLiteral("items"), QVariantList {line, line}},
        {QStringLiteral("dateTime"), QStringLiteral("2024-05-01T10:00:00.000")},
        {QStringLiteral("updatedAt"), serverTimestampMarker()},
    };
    // On success the result dereferences to the server time of the write, which is compared with
    // updatedAt further down. On failure error() carries the message.
    const auto written = run(m_store->setDocument(at(QStringLiteral("P-1")), fields));
    QVERIFY2(written, qPrintable(written.error()));
    const auto read = run(m_store->getDocument(at(QStringLiteral("P-1"))));
    QVERIFY2(read, qPrintable(read.error()));
    // A successful read holds an optional; an empty one means no such document, as the P-2 check
    // at the end shows.
    QVERIFY(read->has_value());
    const Document &document = **read;
    QCOMPARE(document.id, QStringLiteral("P-1"));
    const QVariantMap &back = document.fields;
    // QVariantMap keys come sorted, so equal key lists mean no field was dropped or added.
    QCOMPARE(back.keys(), fields.keys());

    QCOMPARE(back[QStringLiteral("text")].typeId(), QMetaType::QString);
    QCOMPARE(back[QStringLiteral("text")], fields[QStringLiteral("text")]);
    QCOMPARE(back[QStringLiteral("yes")].typeId(), QMetaType::Bool);
    QCOMPARE(back[QStringLiteral("yes")].toBool(), true);
    QCOMPARE(back[QStringLiteral("no")].toBool(), false);
    // 42 was written as an int but reads back as LongLong, so the comparisons go through
    // toLongLong.
    QCOMPARE(back[QStringLiteral("count")].typeId(), QMetaType::LongLong);
    QCOMPARE(back[QStringLiteral("count")].toLongLong(), 42);
    // 1 << 60 is beyond 32 bits, so this checks that 64-bit integers are not cut short.
    QCOMPARE(back[QStringLiteral("big")].toLongLong(), qint64(1) << 60);
    QCOMPARE(back[QStringLiteral("real")].typeId(), QMetaType::Double);
    QCOMPARE(back[QStringLiteral("real")].toDouble(), 2.5);
    // 3.0 has no fraction but must still come back as Double rather than as an integer.
    QCOMPARE(back[QStringLiteral("wholeReal")].typeId(), QMetaType::Double);
    QVERIFY(back[QStringLiteral("nothing")].isNull());
    const QVariantList items = back[QStringLiteral("items")].toList();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[1].toMap()[QStringLiteral("productId")], QStringLiteral("P-1"));
    QCOMPARE(items[1].toMap()[QStringLiteral("quantity")].toDouble(), 1.5);
    // Text that looks like a date stays text; only the server's time is a timestamp.
    QCOMPARE(back[QStringLiteral("dateTime")].typeId(), QMetaType::QString);
    const QVariant updatedAt = back[QStringLiteral("updatedAt")];
    QCOMPARE(updatedAt.typeId(), QMetaType::QDateTime);
    QCOMPARE(updatedAt.toDateTime().timeSpec(), Qt::UTC);
    // The marker is replaced by exactly the time that setDocument returned.
    QCOMPARE(updatedAt.toDateTime(), *written);

    // Ids the client makes are path-safe and do not repeat.
    const QString made = m_store->newDocumentId();
    // A made id must be 20 letters or digits, and two calls must give different ids.
    QCOMPARE(made.size(), 20);
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(made).hasMatch());
    QVERIFY(made != m_store->newDocumentId());

    // A missing document is a successful read with an empty optional, not an error.
    const auto missing = run(m_store->getDocument(at(QStringLiteral("P-2"))));
    QVERIFY(missing);
    QVERIFY(!missing->has_value());
}

void TestDocumentStore::refusedWrites_data()
{
    // Every row pairs a path with one field value, and every row must be refused.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("value");
    const QVariant text = QStringLiteral("fine");
    // The first three rows break the path (a collection path, an empty segment, a "..") while
    // keeping a plain text value.
    QTest::newRow("collection path") << collection << text;
    QTest::newRow("empty segment") << QStringLiteral("PROJECTS_PRODUCTS//DATA/P-1") << text;
    QTest::newRow("dot dot") << QStringLiteral("PROJECTS_PRODUCTS/../DATA/P-1") << text;
    // These two rows use a valid document path, so the refusal comes from the value alone: raw
    // bytes and infinity.
    QTest::newRow("bytes") << at(QStringLiteral("P-1")) << QVariant(QByteArray("raw"));
    QTest::newRow("not finite") << at(QStringLiteral("P-1")) << QVariant(qInf());
}

void TestDocumentStore::refusedWrites()
{
    QFETCH(QString, path);
    QFETCH(QVariant, value);
    const QVariantMap fields {{QStringLiteral("value"), value}};
    const auto written = run(m_store->setDocument(path, fields));
    QVERIFY(!written);
    QVERIFY(!written.error().isEmpty());
    // An empty listing after the refusal shows that a refused write stores nothing.
    const auto listed = run(m_store->listDocuments(collection));
    QVERIFY(listed);
    QVERIFY(listed->documents.isEmpty());
}

// Updating a missing document fails and creates nothing. Updating an existing one merges: unsent
// fields stay, and the marker gets the update's own time.
void TestDocumentStore::updateOnlyExisting()
{
    const QVariantMap fields {{QStringLiteral("title"), QStringLiteral("Tea")},
                              {QStringLiteral("stock"), 4},
                              {QStringLiteral("updatedAt"), serverTimestampMarker()}};
    const auto missing = run(m_store->updateDocument(at(QStringLiteral("P-1")), fields));
    QVERIFY(!missing);
    const auto stillMissing = run(m_store->getDocument(at(QStringLiteral("P-1"))));
    QVERIFY(stillMissing && !stillMissing->has_value());

    const auto created = run(m_store->setDocument(at(QStringLiteral("P-1")), fields));
    QVERIFY(created);
    // Moves the backend's clock one second. Without it both writes could get the same time, and
    // the strict comparison below would fail.
    m_backend->advanceTime(std::chrono::seconds(1)); // the update's time must differ
    const QVariantMap change {{QStringLiteral("title"), QStringLiteral("Green tea")},
                              {QStringLiteral("updatedAt"), serverTimestampMarker()}};
    const auto updated = run(m_store->updateDocument(at(QStringLiteral("P-1")), change));
    QVERIFY2(updated, qPrintable(updated.error()));
    QVERIFY(*updated > *created);
    const auto read = run(m_store->getDocument(at(QStringLiteral("P-1"))));
    QVERIFY(read && read->has_value());
    const QVariantMap &back = (*read)->fields;
    QCOMPARE(back[QStringLiteral("title")], QStringLiteral("Green tea"));
    QCOMPARE(back[QStringLiteral("stock")].toLongLong(), 4); // fields not sent are kept
    QCOMPARE(back[QStringLiteral("updatedAt")].toDateTime(), *updated);
    // The query sees the new time, not the one of the creation.
    const auto after
        = run(m_store->queryGreaterThan(collection, QStringLiteral("updatedAt"), *created));
    QVERIFY(after);
    QCOMPARE(idsOf(*after), QStringList {QStringLiteral("P-1")});
}

void TestDocumentStore::greaterThanIsStrictAndOrdered()
{
    // Written in the reverse of their id order, so ordering by id would show.
    const QStringList ids {QStringLiteral("P-c"), QStringLiteral("P-b"), QStringLiteral("P-a")};
    QList<QDateTime> times;
    for (const QString &id : ids) {
        // One second between writes gives distinct times, so times[0] < times[1] < times[2] for
        // P-c, P-b, P-a.
        m_backend->advanceTime(std::chrono::seconds(1));
        const auto written = run(
            m_store->setDocument(at(id), {{QStringLiteral("updatedAt"), serverTimestampMarker()}}));
        QVERIFY(written);
        times.append(*written);
    }
    // P-none has no updatedAt field and must not appear in any of the queries below.
    const auto withoutField
        = run(m_store->setDocument(at(QStringLiteral("P-none")), {{QStringLiteral("x"), 1}}));
    QVERIFY(withoutField);

    // The bound is strict, so times[0] excludes P-c. The order P-b, P-a follows updatedAt, which
    // is the reverse of id order.
    const auto strictlyAfterFirst
        = run(m_store->queryGreaterThan(collection, QStringLiteral("updatedAt"), times[0]));
    QVERIFY(strictlyAfterFirst);
    QCOMPARE(idsOf(*strictlyAfterFirst),
             (QStringList {QStringLiteral("P-b"), QStringLiteral("P-a")}));
    // One millisecond earlier lets P-c in, so the result equals the write order held in ids.
    const auto justBefore = run(
        m_store->queryGreaterThan(collection, QStringLiteral("updatedAt"), times[0].addMSecs(-1)));
    QVERIFY(justBefore);
    QCOMPARE(idsOf(*justBefore), ids);
    const auto afterLast
        = run(m_store->queryGreaterThan(collection, QStringLiteral("updatedAt"), times[2]));
    QVERIFY(afterLast);
    QVERIFY(afterLast->documents.isEmpty());
    // An empty result still carries a readTime no earlier than the last write.
    QVERIFY(afterLast->readTime >= times[2]);
}

// A listing holds only the direct children of the given collection. T-3 sits under another user,
// and the uid-1 document is the collection's parent. T-1 and T-2 come out in id order although T-2
// was written first.
void TestDocumentStore::listingHoldsOnlyThatCollection()
{
    const QString tickets = QStringLiteral("PROJECTS_TICKETS/12345678/DATA/uid-1/USER_TICKETS");
    const QVariantMap fields {{QStringLiteral("updatedAt"), serverTimestampMarker()}};
    QVERIFY(run(m_store->setDocument(tickets + u"/T-2", fields)));
    QVERIFY(run(m_store->setDocument(tickets + u"/T-1", fields)));
    QVERIFY(run(m_store->setDocument(
        QStringLiteral("PROJECTS_TICKETS/12345678/DATA/uid-2/USER_TICKETS/T-3"), fields)));
    QVERIFY(
        run(m_store->setDocument(QStringLiteral("PROJECTS_TICKETS/12345678/DATA/uid-1"), fields)));
    const auto listed = run(m_store->listDocuments(tickets));
    QVERIFY(listed);
    QCOMPARE(idsOf(*listed), (QStringList {QStringLiteral("T-1"), QStringLiteral("T-2")}));
    // Each listed time is at most readTime, and a write made after the listing gets a time after
    // readTime.
    for (const Document &document : listed->documents)
        QVERIFY(document.fields[QStringLiteral("updatedAt")].toDateTime() <= listed->readTime);
    const auto later = run(m_store->setDocument(tickets + u"/T-4", fields));
    QVERIFY(later);
    QVERIFY(*later > listed->readTime);
}

void TestDocumentStore::serverTimesOnlyIncrease()
{
    // The embedded backend's own clock: a machine clock that stands still, then goes back,
    // and a restart.
    m_backend.reset();
    // The manual clock stays at its start time and moves only through advance.
    ManualClock machine(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    const QString file = m_folder->filePath(QStringLiteral("clock.db"));
    const QVariantMap fields {{QStringLiteral("updatedAt"), serverTimestampMarker()}};
    QList<QDateTime> times;
    {
        auto opened = EmbeddedBackend::open(file, machine);
        QVERIFY2(opened, qPrintable(opened.error()));
        EmbeddedBackend &backend = **opened;
        // Three writes while the machine clock stands still must still give three increasing
        // times.
        for (int write = 0; write < 3; ++write) {
            const auto written = run(backend.setDocument(at(QStringLiteral("P-1")), fields));
            QVERIFY(written);
            times.append(*written);
        }
        // Moves the machine clock back one hour (3600 * 1000 ms).
        machine.advance(-3600 * 1000);
        const auto written = run(backend.setDocument(at(QStringLiteral("P-2")), fields));
        QVERIFY(written);
        times.append(*written);
        const auto now = run(backend.serverTime());
        QVERIFY(now && *now >= times.last());
    }
    // A second hour back, so the machine clock now reads two hours before its start.
    machine.advance(-3600 * 1000);
    auto reopened = EmbeddedBackend::open(file, machine);
    QVERIFY2(reopened, qPrintable(reopened.error()));
    const auto written = run((*reopened)->setDocument(at(QStringLiteral("P-3")), fields));
    QVERIFY(written);
    times.append(*written);
    // All five times must strictly increase across the standstill, the step back and the restart.
    for (qsizetype index = 1; index < times.size(); ++index)
        QVERIFY2(times[index] > times[index - 1],
                 qPrintable(times[index].toString(Qt::ISODateWithMs)));
    // The first write took the start time, 10:00 UTC. The clock went back 1 h and then 1 h more,
    // to 08:00, and adding 2 h gives 10:00 again.
    QCOMPARE(times.first(), machine.currentDateTimeUtc().addMSecs(2 * 3600 * 1000));
    // The documents survived the restart too.
    const auto listed = run((*reopened)->listDocuments(collection));
    QVERIFY(listed);
    // Three documents: P-1 was written three times but is one document, plus P-2 and P-3.
    QCOMPARE(listed->documents.size(), 3);
}

QTEST_GUILESS_MAIN(TestDocumentStore)
#include "tst_document_store.moc"
