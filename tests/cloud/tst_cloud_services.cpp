/*
 * Runs ProductService and TicketService against a test backend whose documents are reached through
 * a ProbeStore. The probe counts calls, counts finished calls and can add a delay. init builds a
 * fresh temporary folder, backend, session, preferences and translator for every test function,
 * and cleanup tears them down. operation maps a table name to one of eight service calls, and its
 * receivers record how often they ran and which ids they got. The checks cover: no calls when the
 * backend is unreachable; bad project or member ids refused before any call; write results and
 * messages; the ticket upload timeout; how the stored download cut-off is derived from the
 * backend's time; and how unreadable documents or non-finite numbers fail a whole download. The
 * last check sends a ticket through the CloudTicketUpload adapter.
 */
#include "cloud_path.h"
#include "cloud_test_support.h"
#include "cloud_ticket_upload.h"
#include "i18n/translator.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "product_service.h"
#include "records/map_values.h"
#include "session/session.h"
#include "ticket_service.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Tillbook;
using namespace std::chrono_literals;

namespace {

const QString projectId = QStringLiteral("12345678");
const QString member = QStringLiteral("uid-1");
// Joins member and project with an underscore; it is the key under which preferences keep the last
// download times.
const QString boxPrefix = QStringLiteral("uid-1_12345678");

template<typename T>
T run(QCoro::Task<T> &&task)
{
    // Blocks until the coroutine completes, so synchronous Qt test slots can drive the
    // asynchronous services.
    return QCoro::waitFor(task);
}

// What a receiver's box write answers.
QCoro::Task<Result> stored(bool fails = false)
{
    // A failing write answers "disk full", which the services append to their failure prefix, as
    // the failedStoreSavesNoTime table expects.
    co_return fails ? Result::error(u"disk full"_qs) : Result::success({});
}

Product product(const QString &id, const QString &title)
{
    // Fixed price and date, so two products made with the same id and title compare equal field by
    // field.
    Product made;
    made.id = id;
    made.title = title;
    made.sellPrice = 2.5;
    made.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    return made;
}

Ticket ticket(const QString &id)
{
    Ticket made;
    made.id = id;
    made.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    // One line of 2 pieces at 2.5, matching the totalPrice of 5 set below.
    made.items = {
        TicketItem {QStringLiteral("P-1"), QStringLiteral("piece"), QStringLiteral("Tea"), 2.5, 2}};
    made.totalPrice = 5;
    return made;
}

} // namespace

class TestCloudServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void noConnectionMakesNoCall_data();
    void noConnectionMakesNoCall();
    void refusedBeforeAnyCall_data();
    void refusedBeforeAnyCall();
    void writesAndTheirMessages_data();
    void writesAndTheirMessages();
    void slowTicketUploadTimesOut();
    void emptyDownloadStoresServerTime_data();
    void emptyDownloadStoresServerTime();
    void failedStoreSavesNoTime_data();
    void failedStoreSavesNoTime();
    void unreadableDocumentFailsDownload_data();
    void unreadableDocumentFailsDownload();
    void documentNumbersMustBeFinite_data();
    void documentNumbersMustBeFinite();
    void incrementalDownloadFromServerCutOff();
    void ticketCreationUploadsThroughTheService();

private:
    // Runs one operation named as in the tables; `received` counts receiver calls and keeps
    // the ids of the last list received.
    Result operation(const QString &name, const QDateTime &cutOff = {});
    // Reads the saved last download time for the products or the tickets box under boxPrefix, in
    // milliseconds since the epoch. Returns nullopt when nothing has been saved.
    std::optional<qint64> storedTime(bool products) const;
    QString trans(AppStrings key) const { return m_translator->trans(key); }

    // Holds both the backend's data and preferences.json, and is released last in cleanup.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BackendUnderTest> m_backend;
    // Every service call to documents goes through this wrapper, so its counters show whether a
    // call was made and whether it finished.
    std::unique_ptr<ProbeStore> m_probe;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<PreferencesStore> m_store;
    std::unique_ptr<MemoryCredentialStore> m_credentials;
    std::unique_ptr<AppPreferences> m_preferences;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<ProductService> m_products;
    std::unique_ptr<TicketService> m_tickets;
    // Copied into both services when init builds them, so changing it later does not reach them.
    // slowTicketUploadTimesOut builds its own TicketService for that reason.
    CloudTimeLimits m_limits;
    // Fed by operation's receivers. These three are reset in init so counts never leak between
    // rows.
    int m_receiverCalls = 0;
    bool m_storeFails = false;
    QStringList m_received;
};

void TestCloudServices::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The backend keeps its data under the per-test temporary folder, so each test starts with no
    // documents.
    m_backend = makeBackendUnderTest(m_folder->path());
    m_probe = std::make_unique<ProbeStore>(m_backend->documents());
    m_session = std::make_unique<Session>();
    Project project;
    project.id = projectId;
    m_session->currentProject = project;
    m_session->boxPrefix = boxPrefix;
    m_store = std::make_unique<PreferencesStore>(
        m_folder->filePath(QStringLiteral("preferences.json")));
    m_credentials = std::make_unique<MemoryCredentialStore>();
    m_preferences = std::make_unique<AppPreferences>(*m_store, *m_credentials, *m_session);
    m_translator = std::make_unique<Translator>(*m_session);
    // The translator must load its strings before the services are built, because expected
    // messages are compared with its translations.
    QVERIFY(m_translator->loadLoginTrans());
    m_limits = CloudTimeLimits {};
    // Download cut-offs are stored as the backend's read time minus this overlap, as
    // emptyDownloadStoresServerTime checks.
    m_limits.downloadOverlap = 60s;
    // The services get the probe rather than the backend's own documents, so any document call
    // they make is counted. The checks then write and read directly through
    // m_backend->documents(), which the probe does not count.
    const CloudBackend backend {*m_probe, m_backend->connection()};
    m_products = std::make_unique<ProductService>(backend, *m_session, *m_preferences,
                                                  *m_translator, m_limits);
    m_tickets = std::make_unique<TicketService>(backend, *m_session, *m_preferences, *m_translator,
                                                m_limits);
    m_receiverCalls = 0;
    m_storeFails = false;
    m_received.clear();
}

void TestCloudServices::cleanup()
{
    // Services go first, then the probe and the backend they were built on, and the folder last,
    // since the backend was made on its path.
    m_tickets.reset();
    m_products.reset();
    m_probe.reset();
    m_backend.reset();
    m_folder.reset();
}

Result TestCloudServices::operation(const QString &name, const QDateTime &cutOff)
{
    // Both receivers replace m_received with the ids of the latest list and answer like a box
    // write that fails only when m_storeFails is set.
    auto receiveProducts = [this](QList<Product> list) {
        ++m_receiverCalls;
        m_received.clear();
        for (const Product &each : list)
            m_received.append(each.id.value_or(QString()));
        return stored(m_storeFails);
    };
    auto receiveTickets = [this](QList<Ticket> list) {
        ++m_receiverCalls;
        m_received.clear();
        for (const Ticket &each : list)
            m_received.append(each.id);
        return stored(m_storeFails);
    };
    if (name == u"addProduct")
        return run(m_products->addProductCloud(product(QStringLiteral("P-1"), u"Tea"_qs)));
    if (name == u"updateProduct")
        return run(m_products->updateProductCloud(product(QStringLiteral("P-1"), u"Tea"_qs)));
    if (name == u"getAllProducts")
        return run(m_products->getAllProductsCloud(receiveProducts));
    if (name == u"getNewProducts")
        return run(m_products->getNewProductsCloud(cutOff, receiveProducts));
    if (name == u"addTicket")
        return run(m_tickets->addTicketCloud(member, ticket(QStringLiteral("T-1"))));
    if (name == u"updateTicket")
        return run(m_tickets->updateTicketCloud(member, ticket(QStringLiteral("T-1"))));
    if (name == u"getAllTickets")
        return run(m_tickets->getAllTicketsCloud(member, receiveTickets));
    if (name == u"getNewTickets")
        return run(m_tickets->getNewTicketsCloud(member, cutOff, receiveTickets));
    // Any name outside allOperations aborts the run instead of returning a made-up Result.
    qFatal("unknown operation");
}

std::optional<qint64> TestCloudServices::storedTime(bool products) const
{
    const auto instant = products ? m_preferences->getLastDownloadTimeProduct(boxPrefix)
                                  : m_preferences->getLastDownloadTimeTickets(boxPrefix);
    if (!instant)
        return std::nullopt;
    return instant->toMSecsSinceEpoch();
}

namespace {

// Exactly the names operation accepts; noConnectionMakesNoCall covers all of them.
const QStringList allOperations {
    QStringLiteral("addProduct"),     QStringLiteral("updateProduct"),
    QStringLiteral("getAllProducts"), QStringLiteral("getNewProducts"),
    QStringLiteral("addTicket"),      QStringLiteral("updateTicket"),
    QStringLiteral("getAllTickets"),  QStringLiteral("getNewTickets"),
};

} // namespace

void TestCloudServices::noConnectionMakesNoCall_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : allOperations)
        QTest::newRow(qPrintable(name)) << name;
}

void TestCloudServices::noConnectionMakesNoCall()
{
    QFETCH(QString, name);
    // From here on the backend reports itself unreachable.
    m_backend->setReachable(false);
    // The epoch cut-off only matters to the getNew operations.
    const Result result = operation(name, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    QCOMPARE(result.code, -1);
    // An unreachable backend gives the translated Checking_network text with code -1 rather than a
    // per-operation failure prefix.
    QCOMPARE(result.message, trans(AppStrings::Checking_network));
    QCOMPARE(m_probe->calls, 0);
    QCOMPARE(m_receiverCalls, 0);
    // Neither box gets a download time saved.
    QVERIFY(!storedTime(true) && !storedTime(false));
}

void TestCloudServices::refusedBeforeAnyCall_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("no project, product")
        << u"addProduct"_qs << QString() << u"Failed to add product: "_qs;
    QTest::newRow("no project, tickets")
        << u"getAllTickets"_qs << QString() << u"Failed to download tickets: "_qs;
    QTest::newRow("project id with slash")
        << u"getNewProducts"_qs << u"1/../2"_qs << u"Failed to Async products: "_qs;
    QTest::newRow("project id dot dot")
        << u"updateTicket"_qs << u".."_qs << u"Failed to update ticket: "_qs;
}

void TestCloudServices::refusedBeforeAnyCall()
{
    QFETCH(QString, name);
    QFETCH(QString, projectId);
    QFETCH(QString, prefix);
    // An empty projectId in the table means no current project at all; otherwise the session's
    // project keeps its place and only its id is replaced.
    if (projectId.isEmpty())
        m_session->currentProject.reset();
    else
        m_session->currentProject->id = projectId;
    const Result result = operation(name, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    QCOMPARE(result.code, -1);
    // The message must begin with the operation's failure prefix and carry some reason after it.
    // For example, "Failed to add product: " alone would not pass.
    QVERIFY2(result.message.startsWith(prefix) && result.message.size() > prefix.size(),
             qPrintable(result.message));
    // The refusal happens before the probe sees any document call.
    QCOMPARE(m_probe->calls, 0);
    // A member id that would leave the member's folder is refused just the same.
    const Result member = run(m_tickets->addTicketCloud(u"uid/../uid-2"_qs, ticket(u"T-1"_qs)));
    QCOMPARE(member.code, -1);
    QCOMPARE(m_probe->calls, 0);
}

void TestCloudServices::writesAndTheirMessages_data()
{
    QTest::addColumn<bool>("isProduct");
    QTest::addColumn<bool>("createFirst");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("memberOfUpdate");
    QTest::addColumn<int>("code");
    // For success rows this is an AppStrings enumerator name, compared via the translator. For
    // failure rows it is a prefix that must be followed by a reason.
    QTest::addColumn<QString>("message"); // a key's name, or the failure prefix
    QTest::newRow("add product") << true << false << false << QString() << 0
                                 << u"Added_successfully"_qs;
    QTest::newRow("update product")
        << true << true << true << QString() << 0 << u"Updated_successfully"_qs;
    // Updating a product that was never created fails, and no document appears at its path.
    QTest::newRow("update missing product")
        << true << false << true << QString() << -1 << u"Failed to updated product: "_qs;
    QTest::newRow("add ticket") << false << false << false << member << 0
                                << u"Added_successfully"_qs;
    QTest::newRow("update ticket")
        << false << true << true << member << 0 << u"Updated_successfully"_qs;
    // The ticket exists for uid-1, but the update is aimed at uid-2's folder; it fails and uid-1's
    // stored ticket keeps isDeleted false.
    QTest::newRow("update ticket of another member")
        << false << true << true << u"uid-2"_qs << -1 << u"Failed to update ticket: "_qs;
}

void TestCloudServices::writesAndTheirMessages()
{
    QFETCH(bool, isProduct);
    QFETCH(bool, createFirst);
    QFETCH(bool, update);
    QFETCH(QString, memberOfUpdate);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Product tea = product(u"P-1"_qs, u"Tea"_qs);
    Ticket sale = ticket(u"T-1"_qs);
    if (createFirst) {
        const Result created = isProduct ? run(m_products->addProductCloud(tea))
                                         : run(m_tickets->addTicketCloud(member, sale));
        QCOMPARE(created.code, 0);
    }
    // Set only after the first create, so the stored isDeleted flag reveals whether the later
    // update (or add) was the write that landed.
    sale.isDeleted = true;
    Result result;
    if (isProduct)
        result = update ? run(m_products->updateProductCloud(tea))
                        : run(m_products->addProductCloud(tea));
    else
        result = update ? run(m_tickets->updateTicketCloud(memberOfUpdate, sale))
                        : run(m_tickets->addTicketCloud(memberOfUpdate, sale));
    QCOMPARE(result.code, code);
    if (code == 0) {
        // Turns the table's key name into the enumerator, so the expected text comes from the same
        // translator the services use.
        const auto key = enumFromName<AppStrings>(message);
        QVERIFY(key);
        QCOMPARE(result.message, trans(*key));
    } else {
        QVERIFY2(result.message.startsWith(message) && result.message.size() > message.size(),
                 qPrintable(result.message));
    }
    // Both builders get valid arguments here, so dereferencing the Expected below is sound.
    const auto path = isProduct ? CloudPath::product(projectId, u"P-1"_qs)
                                : CloudPath::ticket(projectId, member, u"T-1"_qs);
    const auto stored = run(m_backend->documents().getDocument(*path));
    QVERIFY(stored);
    // A document exists only if one was created first or the write under test succeeded.
    QCOMPARE(stored->has_value(), createFirst || code == 0);
    if (stored->has_value()) {
        // Whatever the record held, the document carries the server's time of the write.
        QCOMPARE((*stored)->fields[u"updatedAt"_qs].typeId(), QMetaType::QDateTime);
        if (!isProduct)
            QCOMPARE((*stored)->fields[u"isDeleted"_qs].toBool(), code == 0);
    }
}

void TestCloudServices::slowTicketUploadTimesOut()
{
    CloudTimeLimits limits = m_limits;
    limits.ticketUpload = 50ms; // 3 s in the program
    // A separate service carrying the short limit, so m_tickets and m_limits stay as init made
    // them.
    TicketService tickets({*m_probe, m_backend->connection()}, *m_session, *m_preferences,
                          *m_translator, limits);
    // The probe holds each call for 300 ms, well beyond the 50 ms limit.
    m_probe->delay = 300ms;
    const Result result = run(tickets.addTicketCloud(member, ticket(u"T-1"_qs)));
    QCOMPARE(result.code, -1);
    QCOMPARE(result.message, trans(AppStrings::Timeout));
    // The timeout result arrives while the delayed write is still pending.
    QCOMPARE(m_probe->finishedCalls, 0);
    // The limit only ended the waiting: the write still arrives.
    QTRY_COMPARE(m_probe->finishedCalls, 1);
    const auto stored
        = run(m_backend->documents().getDocument(*CloudPath::ticket(projectId, member, u"T-1"_qs)));
    // The ticket from the timed-out upload is readable at its path once the delayed write
    // completes.
    QVERIFY(stored && stored->has_value());
}

void TestCloudServices::emptyDownloadStoresServerTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Each kind of download answers its own success text; these rows start with no documents at
    // all.
    QTest::newRow("all products") << u"getAllProducts"_qs << u"Product Downloaded successfully"_qs;
    QTest::newRow("new products") << u"getNewProducts"_qs << u"Products Async successfully"_qs;
    QTest::newRow("all tickets") << u"getAllTickets"_qs << u"Tickets downloaded successfully"_qs;
    QTest::newRow("new tickets") << u"getNewTickets"_qs << u"Tickets synced successfully"_qs;
}

void TestCloudServices::failedStoreSavesNoTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Each message is the operation's failure prefix followed by the "disk full" that stored(true)
    // returns.
    QTest::newRow("all products") << u"getAllProducts"_qs
                                  << u"Failed to download product: disk full"_qs;
    QTest::newRow("new products") << u"getNewProducts"_qs
                                  << u"Failed to Async products: disk full"_qs;
    QTest::newRow("all tickets") << u"getAllTickets"_qs
                                 << u"Failed to download tickets: disk full"_qs;
    QTest::newRow("new tickets") << u"getNewTickets"_qs << u"Failed to sync tickets: disk full"_qs;
}

// A download whose records could not be stored must not move the cut-off past them.
void TestCloudServices::failedStoreSavesNoTime()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    m_storeFails = true;
    // The cut-off is one day before the backend's current time, so getNew operations use a valid
    // recent cut-off.
    const auto now = run(m_backend->serverClock().serverTime());
    QVERIFY(now);
    // Result equality, so the code and the exact message must both match.
    QCOMPARE(operation(name, now->addDays(-1)), Result::error(message));
    QVERIFY(!storedTime(true));
    QVERIFY(!storedTime(false));
}

void TestCloudServices::emptyDownloadStoresServerTime()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // True only for getAllProducts and getNewProducts; the ticket operations end in "Tickets".
    const bool products = name.endsWith(u"Products");
    const auto before = run(m_backend->serverClock().serverTime());
    QVERIFY(before);
    const Result result = operation(name, before->addDays(-1));
    QCOMPARE(result, Result::success(message));
    // Even with no documents, the receiver is called once, with an empty list.
    QCOMPARE(m_receiverCalls, 1);
    QVERIFY(m_received.isEmpty());
    // before and after bracket the backend time at which the download read the documents.
    const auto after = run(m_backend->serverClock().serverTime());
    QVERIFY(after);
    // The cut-off is the backend's read time less the overlap, never this machine's clock.
    const auto stored = storedTime(products);
    QVERIFY(stored);
    const qint64 overlap = m_limits.downloadOverlap.count();
    // With the read time somewhere between before and after, the stored cut-off must lie between
    // each bound less the overlap.
    QVERIFY(*stored >= before->toMSecsSinceEpoch() - overlap);
    QVERIFY(*stored <= after->toMSecsSinceEpoch() - overlap);
    // Only the box that was downloaded gets a time; the other stays unset.
    QVERIFY(!storedTime(!products));
}

void TestCloudServices::unreadableDocumentFailsDownload_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value"); // invalid: the field is removed
    QTest::addColumn<QString>("prefix");
    // updatedAt must be present and stored as a date-time; the same instant written as text is
    // refused.
    QTest::newRow("products, no updatedAt") << u"getAllProducts"_qs << u"updatedAt"_qs << QVariant()
                                            << u"Failed to download product: "_qs;
    QTest::newRow("products, updatedAt as text")
        << u"getAllProducts"_qs << u"updatedAt"_qs << QVariant(u"2024-05-01T10:00:00.000Z"_qs)
        << u"Failed to download product: "_qs;
    // title must be text; a number there makes the document unreadable.
    QTest::newRow("new products, title a number")
        << u"getNewProducts"_qs << u"title"_qs << QVariant(5) << u"Failed to Async products: "_qs;
    QTest::newRow("tickets, broken line")
        << u"getAllTickets"_qs << u"items"_qs << QVariant(QVariantList {QVariantMap {}})
        << u"Failed to download tickets: "_qs;
    QTest::newRow("new tickets, unknown operation")
        << u"getNewTickets"_qs << u"operationType"_qs << QVariant(u"gift"_qs)
        << u"Failed to sync tickets: "_qs;
}

void TestCloudServices::unreadableDocumentFailsDownload()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, prefix);
    const bool products = name.endsWith(u"Products");
    const auto start = run(m_backend->serverClock().serverTime());
    QVERIFY(start);
    // Good documents around the bad one: nothing of the answer may reach the receiver.
    QVariantMap bad;
    // Two good documents are written through the service, each after moving the backend clock on
    // by one second, so both fall after start.
    for (const QString &id : {u"A-1"_qs, u"A-2"_qs}) {
        m_backend->advanceTime(1s);
        const Result added = products ? run(m_products->addProductCloud(product(id, u"Tea"_qs)))
                                      : run(m_tickets->addTicketCloud(member, ticket(id)));
        QCOMPARE(added.code, 0);
        bad = products ? product(u"A-bad"_qs, u"Tea"_qs).toMap() : ticket(u"A-bad"_qs).toMap();
    }
    // An invalid QVariant in the table means the field is dropped rather than overwritten.
    if (value.isValid())
        bad[field] = value;
    else
        bad.remove(field);
    const auto path = products ? CloudPath::product(projectId, u"A-bad"_qs)
                               : CloudPath::ticket(projectId, member, u"A-bad"_qs);
    // Written directly through the backend's documents, bypassing the service and the probe, so
    // the malformed map is stored as-is.
    QVERIFY(run(m_backend->documents().setDocument(*path, bad)));
    // A previous download time of 1000 ms is saved so the end of the test can show that the failed
    // download left it untouched.
    const QDateTime previous = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    QVERIFY(products ? m_preferences->saveLastDownloadTimeProduct(boxPrefix, previous)
                     : m_preferences->saveLastDownloadTimeTickets(boxPrefix, previous));

    // Cut-off start lies before both good documents, so even the getNew operations read all three.
    const Result result = operation(name, *start);
    QCOMPARE(result.code, -1);
    // The bad document is named by its path, to be found and mended.
    QVERIFY2(result.message.startsWith(prefix + *path + u": "), qPrintable(result.message));
    QCOMPARE(m_receiverCalls, 0);
    // Neither the receiver nor the cut-off moved: the answer is rejected as a whole.
    QCOMPARE(storedTime(products), std::optional<qint64>(1000));
}

void TestCloudServices::documentNumbersMustBeFinite_data()
{
    QTest::addColumn<bool>("products");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("read"); // NaN: the download fails, naming document and field

    // Text that is not a number, the text forms of NaN and -Infinity, a boolean, a list and a map
    // are all refused for a numeric field.
    const QList<std::pair<const char *, QVariant>> refused = {
        {"text NaN", u"NaN"_qs},
        {"text -Infinity", u"-Infinity"_qs},
        {"true", true},
        {"list", QVariantList {1.0}},
        {"map", QVariantMap {{u"value"_qs, 1.0}}},
        {"text 12abc", u"12abc"_qs},
    };
    for (const bool products : {false, true}) {
        // Products are checked on stock, tickets on totalPrice.
        const QString field = products ? u"stock"_qs : u"totalPrice"_qs;
        for (const auto &[name, value] : refused)
            QTest::addRow("%s %s", qPrintable(field), name)
                << products << field << value << qQNaN();
        // Numbers kept as text by other writers still read.
        QTest::addRow("%s text 12.5", qPrintable(field))
            << products << field << QVariant(u"12.5"_qs) << 12.5;
        // An integer value reads as the same value in double, 12 becoming 12.0.
        QTest::addRow("%s integer", qPrintable(field))
            << products << field << QVariant(qint64(12)) << 12.0;
    }
}

void TestCloudServices::documentNumbersMustBeFinite()
{
    QFETCH(bool, products);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(double, read);
    // A complete valid document, with one numeric field swapped for the row's value.
    QVariantMap fields
        = products ? product(u"A-1"_qs, u"Tea"_qs).toMap() : ticket(u"A-1"_qs).toMap();
    fields[field] = value;
    const auto path = products ? CloudPath::product(projectId, u"A-1"_qs)
                               : CloudPath::ticket(projectId, member, u"A-1"_qs);
    QVERIFY(run(m_backend->documents().setDocument(*path, fields)));

    // NaN stays only if no receiver ran. Each receiver keeps the chosen field of the first record,
    // and list.value(0) gives a default record on an empty list.
    double received = qQNaN();
    auto receiveProducts = [&](QList<Product> list) {
        // stock is optional; a missing stock also reads as NaN.
        received = list.value(0).stock.value_or(qQNaN());
        return stored();
    };
    auto receiveTickets = [&](QList<Ticket> list) {
        received = list.value(0).totalPrice;
        return stored();
    };
    const Result result = products ? run(m_products->getAllProductsCloud(receiveProducts))
                                   : run(m_tickets->getAllTicketsCloud(member, receiveTickets));
    // A NaN "read" marks a refusal row. The message must name the document id, the field in double
    // quotes and the words "finite number".
    if (std::isnan(read)) {
        QCOMPARE(result.code, -1);
        QVERIFY2(result.message.contains(u"A-1"_qs) && result.message.contains(u'"' + field + u'"')
                     && result.message.contains(u"finite number"_qs),
                 qPrintable(result.message));
        QVERIFY(std::isnan(received)); // nothing reached the receiver
    } else {
        QVERIFY2(result.code == 0, qPrintable(result.message));
        // Accepted values must arrive parsed, as 12.5 or 12.0.
        QCOMPARE(received, read);
    }
}

void TestCloudServices::incrementalDownloadFromServerCutOff()
{
    QHash<QString, Product> local; // the product box, as the receiver fills it
    auto receive = [&](QList<Product> list) {
        m_received.clear();
        for (const Product &each : list) {
            // Every downloaded product here was written with an id, so the dereference holds.
            m_received.append(*each.id);
            local.insert(*each.id, each);
        }
        return stored();
    };
    // P-old is written, then ten backend minutes later P-recent, so only P-recent is within one
    // overlap of the full download's read time.
    QCOMPARE(run(m_products->addProductCloud(product(u"P-old"_qs, u"Tea"_qs))).code, 0);
    m_backend->advanceTime(10min);
    QCOMPARE(run(m_products->addProductCloud(product(u"P-recent"_qs, u"Coffee"_qs))).code, 0);
    QCOMPARE(run(m_products->getAllProductsCloud(receive)).code, 0);
    QCOMPARE(local.size(), 2);
    const Product firstCopy = local.value(u"P-recent"_qs);
    // Set by the full download just above.
    const auto cutOff = m_preferences->getLastDownloadTimeProduct(boxPrefix);
    QVERIFY(cutOff);
    // Taken from the backend's read time: within one overlap before the last write. The
    // machine clock of this test is years away from the backend's.
    QVERIFY(*cutOff < firstCopy.updatedAt);
    QVERIFY(*cutOff >= firstCopy.updatedAt.addMSecs(-m_limits.downloadOverlap.count()));

    // Another ten minutes on, one new product and one edit both land after the saved cut-off.
    m_backend->advanceTime(10min);
    QCOMPARE(run(m_products->addProductCloud(product(u"P-new"_qs, u"Cake"_qs))).code, 0);
    // Edited on another device after the last download.
    QCOMPARE(run(m_products->updateProductCloud(product(u"P-old"_qs, u"Green tea"_qs))).code, 0);

    // An incremental download that succeeds answers with the "Async" success text.
    QCOMPARE(run(m_products->getNewProductsCloud(*cutOff, receive)),
             Result::success(u"Products Async successfully"_qs));
    // P-recent lay inside the overlap: fetched again, and the local copy stays the same.
    QCOMPARE(m_received, (QStringList {u"P-recent"_qs, u"P-new"_qs, u"P-old"_qs}));
    const Product again = local.value(u"P-recent"_qs);
    QCOMPARE(again.toMap(), firstCopy.toMap());
    QCOMPARE(again.updatedAt, firstCopy.updatedAt);
    // The edit made after the first download reaches the local copy.
    QCOMPARE(local.value(u"P-old"_qs).title, u"Green tea"_qs);
    const auto nextCutOff = m_preferences->getLastDownloadTimeProduct(boxPrefix);
    // The new cut-off moves forward, yet stays before P-old's latest write, because the overlap is
    // subtracted from the read time.
    QVERIFY(nextCutOff && *nextCutOff > *cutOff);
    QVERIFY(*nextCutOff < local.value(u"P-old"_qs).updatedAt);
}

void TestCloudServices::ticketCreationUploadsThroughTheService()
{
    // The adapter wraps m_tickets. The call below goes through the TicketUpload base reference, so
    // it exercises the adapter's forwarding rather than TicketService directly.
    CloudTicketUpload adapter(*m_tickets);
    TicketUpload &upload = adapter;
    const Result result = run(upload.addTicketCloud(member, ticket(u"T-9"_qs)));
    QCOMPARE(result, Result::success(trans(AppStrings::Added_successfully)));
    const auto stored
        = run(m_backend->documents().getDocument(*CloudPath::ticket(projectId, member, u"T-9"_qs)));
    QVERIFY(stored && stored->has_value());
    // Reading the stored fields back into a Ticket must succeed and give the same item lines that
    // were sent.
    const auto back = Ticket::fromMap((*stored)->fields);
    QVERIFY(back);
    QCOMPARE(back->items, ticket(u"T-9"_qs).items);
}

QTEST_GUILESS_MAIN(TestCloudServices)
#include "tst_cloud_services.moc"
