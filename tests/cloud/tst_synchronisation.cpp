/*
 * Runs DataSynchronisation, ticket upload and ticket cancellation against a cloud shared by four
 * project members, and checks what reaches the local boxes, the failed-tickets queue, the
 * preferences and the cloud. init() writes memberships, two products and tickets of three sellers
 * through a RefusingStore, which can refuse chosen writes. enterProject() then sets the session
 * for an administrator or a cashier and opens that user's boxes, and has to run before any
 * synchronisation. parts() hands the same fixture objects to each DataSynchronisation. OtherDevice
 * builds a second set of stores and services over the same cloud, so a test can see what another
 * computer of the account downloads.
 */
#include "cloud_path.h"
#include "cloud_test_support.h"
#include "data_synchronisation.h"
#include "i18n/translator.h"
#include "memory_credential_store.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "product_service.h"
#include "recorded_notices.h"
#include "selling/ticket_creation.h"
#include "selling/ticket_creation_services.h"
#include "session/clock.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"
#include "ticket_cancellation.h"
#include "ticket_service.h"
#include "user_project_services.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;
using namespace std::chrono_literals;

namespace {

const QString projectId = QStringLiteral("12345678");
// The administrator's uid is both its account id and the seller segment of its ticket paths in the
// cloud.
const QString adminUid = QStringLiteral("uid-admin");

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// The id doubles as the title, and every product gets the same fixed timestamp.
Product product(const QString &id)
{
    Product made;
    made.id = id;
    made.title = id;
    made.sellPrice = 2.5;
    made.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    return made;
}

// One line of two items at 2.5 makes the total 5, the figure checked when a forged copy must not
// replace the ticket. The seller stays empty unless one is given.
Ticket ticket(const QString &id, const std::optional<QString> &seller = {})
{
    Ticket made;
    made.id = id;
    made.userId = seller;
    made.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    made.items = {TicketItem {u"P-1"_qs, u"piece"_qs, u"Tea"_qs, 2.5, 2}};
    made.totalPrice = 5;
    return made;
}

UserProject membership(const QString &email, const QString &userId, bool admin)
{
    UserProject made;
    made.userEmail = email;
    made.userId = userId;
    made.projectId = projectId;
    made.isActive = true;
    made.isAdmin = admin;
    return made;
}

// Refuses to write the documents whose path ends with one of `refused`: a cloud that takes
// some tickets and not others.
class RefusingStore final : public DocumentStore
{
public:
    explicit RefusingStore(DocumentStore &inner)
        : m_inner(inner)
    { }
    // Path endings to refuse. For example, "/T-b" matches only the ticket T-b, not an id that
    // merely ends in T-b. The list is empty by default, so every write passes.
    QStringList refused;

    QCoro::Task<Expected<std::optional<Document>>> getDocument(QString path) override
    {
        return m_inner.getDocument(path);
    }
    QCoro::Task<Expected<QDateTime>> setDocument(QString path, QVariantMap fields) override
    {
        // Only single and batch writes are filtered; reads, updates, listings and queries always
        // go through.
        for (const QString &end : refused) {
            if (path.endsWith(end))
                return refuse();
        }
        return m_inner.setDocument(path, fields);
    }
    QCoro::Task<Expected<QDateTime>> setDocuments(DocumentWrites documents) override
    {
        // A batch with one refused path is refused whole, so none of its documents is written.
        for (const auto &document : std::as_const(documents)) {
            for (const QString &end : refused) {
                if (document.first.endsWith(end))
                    return refuse();
            }
        }
        return m_inner.setDocuments(documents);
    }
    QCoro::Task<Expected<QDateTime>> updateDocument(QString path, QVariantMap fields) override
    {
        return m_inner.updateDocument(path, fields);
    }
    QCoro::Task<Expected<DocumentList>> listDocuments(QString path) override
    {
        return m_inner.listDocuments(path);
    }
    QCoro::Task<Expected<DocumentList>> queryGreaterThan(QString path, QString field,
                                                         QDateTime after) override
    {
        return m_inner.queryGreaterThan(path, field, after);
    }
    QString newDocumentId() override { return m_inner.newDocumentId(); }
    bool isDenial(const QString &error) const override { return m_inner.isDenial(error); }

private:
    // Fails without calling the inner store, with a message the tests match by its ending.
    static QCoro::Task<Expected<QDateTime>> refuse()
    {
        co_return Expected<QDateTime>::failure(u"permission denied"_qs);
    }
    DocumentStore &m_inner;
};

} // namespace

class TestSynchronisation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void administratorFirstRunBringsEverything();
    void cashierRunDownloadsNoTickets();
    void downloadKeepsAnotherSellersTicket();
    void failureEndsTheRun_data();
    void failureEndsTheRun();
    void uploadStopsAtFirstRefusal();
    void queueUploadOnItsOwn();
    void administratorCancelsAMembersTicketInItsOwnDocument_data();
    void administratorCancelsAMembersTicketInItsOwnDocument();

private:
    void enterProject(bool admin);
    SynchronisationParts parts();
    QStringList ticketIds() const;
    QStringList productIds() const;
    QString trans(AppStrings key) const { return m_translator->trans(key); }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BackendUnderTest> m_backend;
    std::unique_ptr<RefusingStore> m_cloud;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<PreferencesStore> m_store;
    std::unique_ptr<MemoryCredentialStore> m_credentials;
    std::unique_ptr<AppPreferences> m_preferences;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<BoxStore> m_boxes;
    std::unique_ptr<ProductStore> m_products;
    std::unique_ptr<TicketStore> m_tickets;
    std::unique_ptr<ProductService> m_productService;
    std::unique_ptr<TicketService> m_ticketService;
    std::unique_ptr<UserProjectServices> m_memberships;
    std::unique_ptr<FailedTicketsService> m_queue;
    RecordedNotices m_notices;
};

void TestSynchronisation::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_backend = makeBackendUnderTest(m_folder->path());
    m_cloud = std::make_unique<RefusingStore>(m_backend->documents());
    m_session = std::make_unique<Session>();
    m_store = std::make_unique<PreferencesStore>(m_folder->filePath(u"preferences.json"_qs));
    m_credentials = std::make_unique<MemoryCredentialStore>();
    m_preferences = std::make_unique<AppPreferences>(*m_store, *m_credentials, *m_session);
    m_translator = std::make_unique<Translator>(*m_session);
    QVERIFY(m_translator->loadLoginTrans());
    m_boxes = std::make_unique<BoxStore>(m_folder->filePath(u"boxes"_qs));
    m_products = std::make_unique<ProductStore>(*m_boxes, *m_store, *m_session);
    m_tickets = std::make_unique<TicketStore>(*m_boxes, *m_products, *m_session);
    const CloudBackend backend {*m_cloud, m_backend->connection()};
    m_productService
        = std::make_unique<ProductService>(backend, *m_session, *m_preferences, *m_translator);
    m_ticketService
        = std::make_unique<TicketService>(backend, *m_session, *m_preferences, *m_translator);
    m_memberships = std::make_unique<UserProjectServices>(backend, *m_session, *m_translator);
    m_queue = std::make_unique<FailedTicketsService>(*m_preferences, *m_session);
    // RecordedNotices is a plain member that lives across tests, so its notices are cleared here.
    m_notices.shown.clear();

    // The project in the cloud: the owner, a second administrator, a cashier who sold, and a
    // cashier who never opened it; products and tickets of each.
    Project project;
    project.id = projectId;
    m_session->currentProject = project;
    for (const auto &[email, uid, admin] : {std::tuple {u"owner@shop.co"_qs, adminUid, true},
                                            std::tuple {u"boss@shop.co"_qs, u"uid-boss"_qs, true},
                                            std::tuple {u"zed@shop.co"_qs, u"uid-zed"_qs, false},
                                            std::tuple {u"new@shop.co"_qs, QString(), false}}) {
        // Memberships are written before any session user is set, so all four exist in the cloud
        // when a test starts.
        QCOMPARE(run(m_memberships->addProjectToUser(email, membership(email, uid, admin),
                                                     [](UserProject) {}))
                     .code,
                 0);
    }
    for (const QString &id : {u"P-1"_qs, u"P-2"_qs})
        QCOMPARE(run(m_productService->addProductCloud(product(id))).code, 0);
    // The owner's, zed's (sold as "zed") and the second administrator's tickets each go under that
    // seller's uid.
    QCOMPARE(run(m_ticketService->addTicketCloud(adminUid, ticket(u"T-own"_qs))).code, 0);
    QCOMPARE(
        run(m_ticketService->addTicketCloud(u"uid-zed"_qs, ticket(u"T-zed"_qs, u"zed"_qs))).code,
        0);
    QCOMPARE(run(m_ticketService->addTicketCloud(u"uid-boss"_qs, ticket(u"T-boss"_qs))).code, 0);
}

void TestSynchronisation::cleanup()
{
    m_queue.reset();
    m_memberships.reset();
    m_ticketService.reset();
    m_productService.reset();
    m_tickets.reset();
    m_products.reset();
    m_boxes.reset();
    m_cloud.reset();
    m_backend.reset();
    m_folder.reset();
}

void TestSynchronisation::enterProject(bool admin)
{
    // An administrator enters as the owner with adminUid, a cashier as zed with uid-zed.
    const QString uid = admin ? adminUid : u"uid-zed"_qs;
    m_session->currentLocalUser = LocalUser {uid, u"seller"_qs};
    m_session->currentAccount
        = Account {uid, admin ? u"owner@shop.co"_qs : u"zed@shop.co"_qs, true};
    m_session->currentMembership
        = membership(admin ? u"owner@shop.co"_qs : u"zed@shop.co"_qs, uid, admin);
    // The prefix is uid plus project, such as "uid-admin_12345678", so each user opens boxes of
    // their own.
    m_session->boxPrefix = uid + u'_' + projectId;
    QVERIFY(run(openUserBoxes(*m_boxes, m_session->boxPrefix)).isSuccess());
}

SynchronisationParts TestSynchronisation::parts()
{
    return {*m_session, *m_preferences, *m_translator,    m_notices,         *m_queue,
            *m_tickets, *m_products,    *m_ticketService, *m_productService, *m_memberships};
}

QStringList TestSynchronisation::ticketIds() const
{
    QStringList ids;
    // Only these four ids are looked up, in this fixed order, so the list shows which of them are
    // present locally.
    for (const QString &id : {u"T-own"_qs, u"T-zed"_qs, u"T-boss"_qs, u"T-local"_qs}) {
        if (m_tickets->getTicket(id).value())
            ids.append(id);
    }
    return ids;
}

QStringList TestSynchronisation::productIds() const
{
    QStringList ids;
    for (const Product &each : m_products->getAllProducts().value())
        ids.append(*each.id);
    // Sorted so the comparison does not depend on store order.
    ids.sort();
    return ids;
}

void TestSynchronisation::administratorFirstRunBringsEverything()
{
    enterProject(true);
    // T-local exists only locally and is queued for upload.
    QCOMPARE(run(m_tickets->addTicket(ticket(u"T-local"_qs))).code, 0);
    QCOMPARE(m_queue->add(u"T-local"_qs, true).code, 0);
    QCOMPARE(m_queue->add(u"T-local"_qs, true).code, 0); // queued twice, listed once
    QCOMPARE(m_queue->getList(), QStringList {u"T-local"_qs});
    int reloads = 0;
    // Counts how often the ticket table is told to reload during the run.
    connect(&m_session->refreshTableTicket, &NotifierSignals::changed, this, [&] { ++reloads; });

    DataSynchronisation sync(parts(), 0ms);
    QStringList texts;
    connect(&sync.statusText, &NotifierSignals::changed, this,
            [&] { texts.append(sync.statusText.value()); });
    QVERIFY(run(sync.run()));

    QCOMPARE(sync.status.value(), SyncStatus::success);
    QCOMPARE(texts,
             (QStringList {trans(AppStrings::UpLoad_Tickets), trans(AppStrings::Syncing_Cashiers),
                           trans(AppStrings::Download_Tickets),
                           trans(AppStrings::DownLoad_Tickets_of) + u" my",
                           trans(AppStrings::DownLoad_Tickets_of) + u" zed@shop.co",
                           trans(AppStrings::DownLoad_Products),
                           trans(AppStrings::Data_Syncing_Successfully)}));
    QVERIFY(m_notices.shown.isEmpty());
    // Other administrators' tickets are not this account's to keep.
    QCOMPARE(ticketIds(), (QStringList {u"T-own"_qs, u"T-zed"_qs, u"T-local"_qs}));
    QCOMPARE(productIds(), (QStringList {u"P-1"_qs, u"P-2"_qs}));
    // The queue empties once T-local is uploaded, and the run leaves no new-ticket flag raised.
    QVERIFY(m_queue->getList().isEmpty());
    QVERIFY(!m_session->isNewTicketAvailable.value());
    QCOMPARE(reloads, 2);
    const auto uploaded = run(
        m_backend->documents().getDocument(*CloudPath::ticket(projectId, adminUid, u"T-local"_qs)));
    // A successful read that found the uploaded ticket under the administrator's own path.
    QVERIFY(uploaded && *uploaded);

    QStringList members;
    for (const UserProject &member : m_session->otherUserData)
        members.append(member.userEmail);
    QCOMPARE(members, (QStringList {u"new@shop.co"_qs, u"zed@shop.co"_qs})); // "" < "uid-zed"
    // The two non-administrator members are also saved in the local preferences.
    QCOMPARE(m_preferences->getUsersFromLocal()->size(), 2);
    // An administrator's run stores both download cut-offs.
    QVERIFY(m_preferences->getLastDownloadTimeTickets(m_session->boxPrefix));
    QVERIFY(m_preferences->getLastDownloadTimeProduct(m_session->boxPrefix));
}

// A member's document under the id of the administrator's sale (receipts print ids; the rules
// of before let any id through) is not taken for that sale.
void TestSynchronisation::downloadKeepsAnotherSellersTicket()
{
    enterProject(true);
    Ticket mine = ticket(u"T-mine"_qs);
    // The local sale names "owner". The forged one claims zed, a total of 1 and a cancellation, so
    // any field taken from it would show.
    mine.userId = u"owner"_qs;
    QCOMPARE(run(m_tickets->addTicket(mine)).code, 0);
    Ticket forged = ticket(u"T-mine"_qs);
    forged.userId = u"zed"_qs;
    forged.totalPrice = 1;
    forged.isDeleted = true;
    // The forged document goes under zed's uid, where zed's own sales live.
    QCOMPARE(run(m_ticketService->addTicketCloud(u"uid-zed"_qs, forged)).code, 0);

    DataSynchronisation sync(parts(), 0ms);
    QVERIFY(run(sync.run()));
    const auto kept = m_tickets->getTicket(u"T-mine"_qs);
    QVERIFY(kept && *kept);
    // The local ticket keeps the owner as seller, its total of 5 and its not-cancelled state.
    QCOMPARE((*kept)->userId, std::optional(u"owner"_qs));
    QCOMPARE((*kept)->totalPrice, 5.0);
    QVERIFY(!(*kept)->isDeleted);
    QVERIFY(ticketIds().contains(u"T-zed"_qs)); // the member's own sales still come
}

void TestSynchronisation::cashierRunDownloadsNoTickets()
{
    // Enters as zed, who is not an administrator.
    enterProject(false);
    DataSynchronisation sync(parts(), 0ms);
    QVERIFY(run(sync.run()));
    QVERIFY(ticketIds().isEmpty());
    QCOMPARE(productIds(), (QStringList {u"P-1"_qs, u"P-2"_qs}));
    // No ticket cut-off is stored, while the product one is.
    QVERIFY(!m_preferences->getLastDownloadTimeTickets(m_session->boxPrefix));
    QVERIFY(m_preferences->getLastDownloadTimeProduct(m_session->boxPrefix));
}

void TestSynchronisation::failureEndsTheRun_data()
{
    // The first notice title tells where the run stopped. With a ticket queued, the upload fails
    // first. With an empty queue the upload is skipped, and the user download is the first to
    // fail.
    QTest::addColumn<bool>("queued");
    QTest::addColumn<int>("title");
    QTest::newRow("queued ticket, offline") << true << int(AppStrings::Add_Filed);
    QTest::newRow("empty queue, offline") << false << int(AppStrings::Download_User_Filed);
}

void TestSynchronisation::failureEndsTheRun()
{
    QFETCH(bool, queued);
    QFETCH(int, title);
    enterProject(true);
    if (queued) {
        QCOMPARE(run(m_tickets->addTicket(ticket(u"T-local"_qs))).code, 0);
        QCOMPARE(m_queue->add(u"T-local"_qs, true).code, 0);
    }
    m_backend->setReachable(false);
    DataSynchronisation sync(parts(), 0ms);
    // The run returns false and shows exactly one notice, for 4000 ms: it ends at the first
    // failure instead of trying the later steps.
    QVERIFY(!run(sync.run()));

    QCOMPARE(sync.status.value(), SyncStatus::failed);
    QCOMPARE(sync.statusText.value(), trans(AppStrings::Error));
    QCOMPARE(m_notices.shown.size(), 1);
    QCOMPARE(m_notices.shown[0].title, trans(AppStrings(title)));
    QCOMPARE(m_notices.shown[0].message, trans(AppStrings::Checking_network));
    QCOMPARE(m_notices.shown[0].durationMs, 4000);
    // The queued ticket stays queued and local, nothing was downloaded, and neither cut-off was
    // stored.
    QCOMPARE(m_queue->getList().size(), queued ? 1 : 0);
    QCOMPARE(ticketIds(), queued ? QStringList {u"T-local"_qs} : QStringList());
    QVERIFY(productIds().isEmpty());
    QVERIFY(!m_preferences->getLastDownloadTimeTickets(m_session->boxPrefix));
    QVERIFY(!m_preferences->getLastDownloadTimeProduct(m_session->boxPrefix));

    // The next run, once connected, finishes the work.
    m_backend->setReachable(true);
    // The same DataSynchronisation object runs again once the backend is reachable.
    QVERIFY(run(sync.run()));
    QVERIFY(m_queue->getList().isEmpty());
}

void TestSynchronisation::uploadStopsAtFirstRefusal()
{
    enterProject(true);
    for (const QString &id : {u"T-a"_qs, u"T-b"_qs, u"T-c"_qs}) {
        QCOMPARE(run(m_tickets->addTicket(ticket(id))).code, 0);
        QCOMPARE(m_queue->add(id, true).code, 0);
    }
    // Refuses only T-b: T-a is sent before it, and the run stops without trying T-c.
    m_cloud->refused = {u"/T-b"_qs};
    DataSynchronisation sync(parts(), 0ms);
    QVERIFY(!run(sync.run()));
    // The refused ticket and the untried one stay queued, in their original order.
    QCOMPARE(m_queue->getList(), (QStringList {u"T-b"_qs, u"T-c"_qs}));
    QCOMPARE(m_notices.shown.size(), 1);
    QCOMPARE(m_notices.shown[0].title, trans(AppStrings::Add_Filed));
    QVERIFY(m_notices.shown[0].message.endsWith(u"permission denied"));
    // No product cut-off, because the run ended before the product download.
    QVERIFY(!m_preferences->getLastDownloadTimeProduct(m_session->boxPrefix));
}

void TestSynchronisation::queueUploadOnItsOwn()
{
    enterProject(true);
    m_backend->setReachable(false);
    // Nothing to send needs no connection.
    QCOMPARE(run(upSaveTicketDuplicate(parts())),
             Result::success(u"There is no Ticket saved locally"_qs));
    m_backend->setReachable(true);

    QCOMPARE(run(m_tickets->addTicket(ticket(u"T-local"_qs))).code, 0);
    // T-gone has a queue entry but no ticket in the box. The upload still succeeds and drops it
    // from the queue.
    QCOMPARE(m_queue->add(u"T-gone"_qs, true).code, 0); // its ticket is not in the box
    QCOMPARE(m_queue->add(u"T-local"_qs, true).code, 0);
    QCOMPARE(run(upSaveTicketDuplicate(parts())), Result::success(u"Operation Done"_qs));
    QVERIFY(m_queue->getList().isEmpty());
}

namespace {

// Another computer of the same account, over the same cloud: its own boxes and preferences.
struct OtherDevice
{
    // Members are built in declaration order, so session and credentials exist before preferences
    // and the services that take references to them, although credentials is absent from the
    // initializer list.
    OtherDevice(const QString &folder, const CloudBackend &backend, const UserProject &member)
        : store(folder + u"/preferences.json"_qs)
        , preferences(store, credentials, session)
        , translator(session)
        , boxes(folder + u"/boxes"_qs)
        , products(boxes, store, session)
        , tickets(boxes, products, session)
        , productService(backend, session, preferences, translator)
        , ticketService(backend, session, preferences, translator)
        , memberships(backend, session, translator)
        , queue(preferences, session)
    {
        session.currentLocalUser = LocalUser {member.userId, u"seller"_qs};
        session.currentAccount = Account {member.userId, member.userEmail, true};
        session.currentMembership = member;
        session.currentProject = Project {};
        session.currentProject->id = projectId;
        // Same uid and project as the main device, hence the same box prefix, but under another
        // folder, so the boxes are separate. The caller opens them before the first synchronise().
        session.boxPrefix = member.userId + u'_' + projectId;
    }

    bool synchronise()
    {
        // A new DataSynchronisation for each call, over this device's own stores, queue and
        // notices.
        DataSynchronisation sync({session, preferences, translator, notices, queue, tickets,
                                  products, ticketService, productService, memberships},
                                 0ms);
        return run(sync.run());
    }

    Session session;
    PreferencesStore store;
    MemoryCredentialStore credentials;
    AppPreferences preferences;
    Translator translator;
    BoxStore boxes;
    ProductStore products;
    TicketStore tickets;
    ProductService productService;
    TicketService ticketService;
    UserProjectServices memberships;
    FailedTicketsService queue;
    RecordedNotices notices;
};

// Gives nullopt when the read fails or the ticket is absent, otherwise whether the ticket is
// cancelled.
std::optional<bool> isCancelled(const TicketStore &tickets, const QString &id)
{
    const auto stored = tickets.getTicket(id);
    if (!stored || !*stored)
        return std::nullopt;
    return (*stored)->isDeleted;
}

} // namespace

void TestSynchronisation::administratorCancelsAMembersTicketInItsOwnDocument_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline, sent by the next synchronisation") << false;
}

// Cancelling changes the member's own document; a copy under the administrator would
// disagree with it, and a device that downloads both could lose the cancellation.
void TestSynchronisation::administratorCancelsAMembersTicketInItsOwnDocument()
{
    QFETCH(bool, online);
    enterProject(true);
    // A first run brings T-zed and the other members into the administrator's boxes and session.
    QVERIFY(run(DataSynchronisation(parts(), 0ms).run()));
    QTemporaryDir otherFolder;
    // The other device signs in with the same administrator membership over the same cloud.
    OtherDevice other(otherFolder.path(), {*m_cloud, m_backend->connection()},
                      *m_session->currentMembership);
    QVERIFY(run(openUserBoxes(other.boxes, other.session.boxPrefix)).isSuccess());
    QVERIFY(other.synchronise());
    QCOMPARE(isCancelled(other.tickets, u"T-zed"_qs), std::optional(false));

    const Ticket sold = *m_tickets->getTicket(u"T-zed"_qs).value();
    // The sold ticket names its seller "zed", and ticketMakerUserId resolves that to the uid whose
    // cloud document holds it.
    QCOMPARE(ticketMakerUserId(*m_session, sold), std::optional(u"uid-zed"_qs));
    // Moves the backend's time on by a second, so the cancellation is written after the other
    // device's last download.
    m_backend->advanceTime(1s);
    m_backend->setReachable(online);
    // A fixed clock for the cancellation itself.
    const ManualClock clock(QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::UTC));
    const auto cancelled = run(
        cancelOrRestoreTicket({*m_session, clock, *m_queue, *m_tickets, *m_ticketService}, sold));
    QVERIFY2(cancelled, qPrintable(cancelled.error()));
    QVERIFY(cancelled->isDeleted);
    QCOMPARE(isCancelled(*m_tickets, u"T-zed"_qs), std::optional(true));
    // Online, the change reaches the cloud at once and nothing is queued. Offline, T-zed is queued
    // for the next run to send.
    QCOMPARE(m_queue->getList(), online ? QStringList() : QStringList {u"T-zed"_qs});
    m_backend->setReachable(true);
    QVERIFY(run(DataSynchronisation(parts(), 0ms).run()));
    QVERIFY(m_queue->getList().isEmpty());
    QCOMPARE(isCancelled(*m_tickets, u"T-zed"_qs), std::optional(true));

    DocumentStore &cloud = m_backend->documents();
    // The member's own document carries the cancellation, and the next read shows that no copy
    // exists under the administrator's uid.
    const auto own = run(cloud.getDocument(*CloudPath::ticket(projectId, u"uid-zed"_qs, sold.id)));
    QVERIFY(own && *own);
    QCOMPARE((*own)->fields.value(u"isDeleted"_qs), QVariant(true));
    const auto copy = run(cloud.getDocument(*CloudPath::ticket(projectId, adminUid, sold.id)));
    // A successful read that found no document.
    QVERIFY(copy && !*copy);

    // Another second, so the other device's incremental download picks up the updated document.
    m_backend->advanceTime(1s);
    QVERIFY(other.synchronise());
    QCOMPARE(isCancelled(other.tickets, u"T-zed"_qs), std::optional(true));
}

QTEST_GUILESS_MAIN(TestSynchronisation)
#include "tst_synchronisation.moc"
