/*
 * Drives LoginFlow end to end against a local test backend that has its access rules switched on.
 * Each test checks three things: the view the flow picks, the notices it shows, and what it writes
 * to the session, the boxes and the cloud. init gives every test a fresh temporary folder, backend
 * and set of services, built in dependency order so each object is handed references to ones made
 * before it; cleanup releases them in reverse, flow first. signUpAndIn is the usual start: it
 * registers an account, clears email verification when the backend needs it, and signs in through
 * the flow. RecordedNotices captures notices and FixedNetworkTime supplies the time, so tests can
 * read the first and set the second.
 */
#include "authentication_service.h"
#include "cloud_path.h"
#include "cloud_test_support.h"
#include "i18n/translator.h"
#include "login_flow.h"
#include "memory_credential_store.h"
#include "network_time.h"
#include "prefs/app_preferences.h"
#include "prefs/preferences_store.h"
#include "project_service.h"
#include "recorded_notices.h"
#include "selling/ticket_creation.h"
#include "session/session.h"
#include "store/box_store.h"
#include "store/product_store.h"
#include "store/ticket_store.h"
#include "store/user_boxes.h"
#include "user_project_services.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// Blocks until the coroutine finishes, letting QCoro::waitFor run an event loop meanwhile, so
// tests can read asynchronous results in sequence.
template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// Network time with a settable answer; an empty optional stands for a server time that could not
// be read, which createProject must treat as a failure.
class FixedNetworkTime final : public NetworkTime
{
public:
    // Reset again in init, because the no-network-time row clears it.
    std::optional<QDateTime> answer = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    QCoro::Task<std::optional<QDateTime>> getNetworkTime() override { co_return answer; }
};

} // namespace

class TestLoginFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new folder per test keeps preferences, boxes and backend data from carrying over
        // between tests.
        m_folder = std::make_unique<QTemporaryDir>();
        m_backend = makeBackendUnderTest(m_folder->path());
        // The access rules apply, as in the shop.
        m_backend->setRulesApply(true);
        m_session = std::make_unique<Session>();
        m_store = std::make_unique<PreferencesStore>(m_folder->filePath(u"prefs.json"_qs));
        m_preferences = std::make_unique<AppPreferences>(*m_store, m_credentials, *m_session);
        m_translator = std::make_unique<Translator>(*m_session);
        // Fails early if the login strings cannot be loaded, since many checks compare against
        // translated text.
        QVERIFY(m_translator->loadLoginTrans());
        // Membership and project services share this view of the backend's documents and
        // connection, while authentication is built on its accounts part instead.
        const CloudBackend backend {m_backend->documents(), m_backend->connection()};
        m_authentication = std::make_unique<AuthenticationService>(
            m_backend->accounts(), m_backend->connection(), *m_session, *m_translator);
        m_memberships = std::make_unique<UserProjectServices>(backend, *m_session, *m_translator);
        m_projects = std::make_unique<ProjectService>(backend, *m_session, *m_translator);
        m_boxes = std::make_unique<BoxStore>(m_folder->filePath(u"boxes"_qs));
        m_products = std::make_unique<ProductStore>(*m_boxes, *m_store, *m_session);
        m_tickets = std::make_unique<TicketStore>(*m_boxes, *m_products, *m_session);
        // The flow takes every service plus the notice sink, the time source and the support
        // contact that is shown when a project is inactive.
        m_flow = std::make_unique<LoginFlow>(LoginFlow::Parts {
            *m_session, *m_preferences, *m_translator, m_notices, *m_authentication, *m_memberships,
            *m_projects, *m_boxes, *m_products, *m_tickets, m_time, u"help@tillbook.test"_qs});
        // Drops any notices raised while building, so each test counts only the ones it causes.
        m_notices.shown.clear();
        m_time.answer = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    }

    void cleanup()
    {
        // Reverse of construction: the flow and stores were given references into the services and
        // the backend, so they go first, and the folder holding the backend's and boxes' files
        // goes last.
        m_flow.reset();
        m_tickets.reset();
        m_products.reset();
        m_boxes.reset();
        m_projects.reset();
        m_memberships.reset();
        m_authentication.reset();
        m_backend.reset();
        m_folder.reset();
    }

    void formRulesGiveOneNotice()
    {
        // A blank email and a five-character password break two rules at once; both messages must
        // arrive as one notice joined by a newline, and no account may end up signed in.
        const auto outcome = run(m_flow->signIn(u"  "_qs, u"12345"_qs, true));
        QCOMPARE(outcome.view, LoginFlow::View::Form);
        QCOMPARE(m_notices.shown.size(), 1);
        QCOMPARE(m_notices.shown[0].message,
                 trans(AppStrings::EmailIsRequired) + u'\n'
                     + trans(AppStrings::passwordMustBeAtLeast));
        QVERIFY(!m_session->currentAccount);
    }

    void ownerCreatesAndOpensProject()
    {
        signUpAndIn(u"owner@shop.co"_qs);
        // A signed-in owner with no memberships lands on an empty project list, and the sign-in
        // email has already been saved to preferences.
        auto outcome = run(m_flow->checkLogin());
        QCOMPARE(outcome.view, LoginFlow::View::Projects);
        QVERIFY(outcome.cards.isEmpty());
        QCOMPARE(run(m_preferences->getLoginData()).email, u"owner@shop.co"_qs);

        // Names are judged after trimming: " ab " has two characters and is too short, and " abc "
        // has three and passes, yet the stored title keeps its spaces.
        QCOMPARE(LoginFlow::businessNameProblem(u" ab "_qs), u"Business Name is too short"_qs);
        QCOMPARE(LoginFlow::businessNameProblem(u"   "_qs), u"Business Name is required"_qs);
        QVERIFY(LoginFlow::businessNameProblem(u" abc "_qs).isEmpty());
        const auto created = run(m_flow->createProject(u" abc "_qs));
        QVERIFY2(created, qPrintable(lastNotice()));
        QCOMPARE(created->project.businessTitle, u" abc "_qs);
        QVERIFY(created->membership.isAdmin);
        // New project ids are eight characters long, and creation also makes the project current
        // with an admin membership.
        QCOMPARE(created->project.id.size(), 8);
        QCOMPARE(m_session->currentProject->id, created->project.id);

        // Checking again yields one card. Opening it sets the box prefix to the account uid, an
        // underscore and the project id, opens the ticket and product boxes under that prefix, and
        // makes the account its own local user.
        outcome = run(m_flow->checkLogin());
        QCOMPARE(outcome.cards.size(), 1);
        QCOMPARE(outcome.cards[0].project.id, created->project.id);
        QVERIFY(run(m_flow->openProject(outcome.cards[0])));
        const QString prefix = m_session->currentAccount->uid + u'_' + created->project.id;
        QCOMPARE(m_session->boxPrefix, prefix);
        QVERIFY(m_boxes->isOpen(ticketBoxName(prefix)));
        QVERIFY(m_boxes->isOpen(productBoxName(prefix)));
        QCOMPARE(m_session->currentLocalUser->uid, m_session->currentAccount->uid);
    }

    void invitedCashierBindsOnFirstOpening()
    {
        signUpAndIn(u"owner@shop.co"_qs);
        const auto created = run(m_flow->createProject(u"Corner shop"_qs));
        QVERIFY(created);
        // The invitation names the cashier by email only, with no userId, so the membership stays
        // unbound until the cashier opens it.
        UserProject invitation;
        invitation.userEmail = u"cash@shop.co"_qs;
        invitation.projectId = created->project.id;
        invitation.canAddProduct = false;
        QCOMPARE(
            run(m_memberships->addProjectToUser(u"cash@shop.co"_qs, invitation, [](UserProject) {}))
                .code,
            0);
        // Logging the owner out lets the cashier sign in on the same services.
        run(m_authentication->logOut());

        signUpAndIn(u"cash@shop.co"_qs);
        const auto outcome = run(m_flow->checkLogin());
        QVERIFY2(outcome.cards.size() == 1, qPrintable(lastNotice()));
        // The card read before opening still has no userId; opening binds it in the session at
        // once.
        QVERIFY(!outcome.cards[0].membership.isAdmin);
        QVERIFY(outcome.cards[0].membership.userId.isEmpty());
        QVERIFY(run(m_flow->openProject(outcome.cards[0])));
        const QString uid = m_session->currentAccount->uid;
        QCOMPARE(m_session->currentMembership->userId, uid);
        // The binding runs on its own; it lands in the cloud shortly after.
        QTRY_COMPARE(boundUserId(outcome.cards[0].membership.id), uid);
    }

    void blockedCardsStayClosed_data()
    {
        QTest::addColumn<bool>("memberActive");
        QTest::addColumn<bool>("projectActive");
        QTest::addColumn<int>("title");
        QTest::addColumn<QString>("contact");
        // With the membership off, the contact is the project's own email; with the project off,
        // it is the support contact given to the flow.
        QTest::newRow("membership off")
            << false << true << int(AppStrings::accountInactive) << u"boss@shop.co"_qs;
        QTest::newRow("project off")
            << true << false << int(AppStrings::projectInactive) << u"help@tillbook.test"_qs;
    }

    void blockedCardsStayClosed()
    {
        QFETCH(bool, memberActive);
        QFETCH(bool, projectActive);
        QFETCH(int, title);
        QFETCH(QString, contact);
        signUpAndIn(u"cash@shop.co"_qs);
        // Built by hand and never stored; in each row one of the two active flags is off, so
        // blocked() must be true.
        ProjectCard card;
        card.project.id = u"12345678"_qs;
        card.project.email = u"boss@shop.co"_qs;
        card.project.isActive = projectActive;
        card.membership.projectId = u"12345678"_qs;
        card.membership.isActive = memberActive;
        QVERIFY(card.blocked());
        // Refusal shows one notice titled by the row's string, with the contact appended after a
        // space, and leaves neither a current project nor a box prefix in the session.
        QVERIFY(!run(m_flow->openProject(card)));
        QCOMPARE(m_notices.shown.size(), 1);
        QCOMPARE(m_notices.shown[0].title, trans(AppStrings(title)));
        QCOMPARE(m_notices.shown[0].message,
                 trans(AppStrings::forMoreInformationContact) + u' ' + contact);
        QVERIFY(!m_session->currentProject);
        QVERIFY(m_session->boxPrefix.isEmpty());
    }

    void creationFailuresWriteNothing_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("timeKnown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Offline, id generation fails first with the network message; with no network time,
        // creation fails with its own message. Both titles include their trailing separator.
        QTest::newRow("offline") << false << true << u"Generate id : "_qs << QString();
        QTest::newRow("no network time")
            << true << false << u"create Project : "_qs << u"We can not get time from server"_qs;
    }

    void creationFailuresWriteNothing()
    {
        QFETCH(bool, online);
        QFETCH(bool, timeKnown);
        QFETCH(QString, title);
        QFETCH(QString, message);
        signUpAndIn(u"owner@shop.co"_qs);
        // Set only after sign-in, so the failure hits creation alone.
        m_backend->setReachable(online);
        if (!timeKnown)
            m_time.answer.reset();
        QVERIFY(!run(m_flow->createProject(u"Corner shop"_qs)));
        QCOMPARE(m_notices.shown.size(), 1);
        QCOMPARE(m_notices.shown[0].title, title);
        QCOMPARE(m_notices.shown[0].message,
                 message.isEmpty() ? trans(AppStrings::Checking_network) : message);
        // Back online and with the rules off, the project collection is listed directly to show
        // that the failed attempt wrote no project document.
        m_backend->setReachable(true);
        m_backend->setRulesApply(false);
        const auto projects = run(m_backend->documents().listDocuments(u"PROJECTS_SETTINGS"_qs));
        QVERIFY2(projects, qPrintable(projects.error()));
        QVERIFY(projects->documents.isEmpty());
    }

    void unreadableProjectIsLeftOut()
    {
        signUpAndIn(u"owner@shop.co"_qs);
        // On failure, the report joins the last notice's title and message.
        QVERIFY2(run(m_flow->createProject(u"Kept"_qs)),
                 qPrintable(m_notices.shown.isEmpty()
                                ? QString()
                                : m_notices.shown.last().title + lastNotice()));
        // A membership whose project document is gone.
        m_backend->setRulesApply(false);
        // The orphan is written with the rules off and points at an id that no project has;
        // checkLogin must leave it out instead of failing, keeping only the real project's card.
        UserProject orphan;
        orphan.userEmail = u"owner@shop.co"_qs;
        orphan.projectId = u"99999999"_qs;
        orphan.isAdmin = true;
        QCOMPARE(
            run(m_memberships->addProjectToUser(u"owner@shop.co"_qs, orphan, [](UserProject) {}))
                .code,
            0);
        m_backend->setRulesApply(true);
        const auto outcome = run(m_flow->checkLogin());
        QCOMPARE(outcome.cards.size(), 1);
        QCOMPARE(outcome.cards[0].project.businessTitle, u"Kept"_qs);
    }

private:
    // Signs up with a fixed password, then signs in through the flow. On backends that do not mark
    // sign-ups as verified, a first sign-in must stop at the form and flag the account unverified,
    // and the email is verified afterwards. The final sign-in pads the password with spaces, and
    // it must still be accepted and reach the project view.
    void signUpAndIn(const QString &email)
    {
        QCOMPARE(run(m_authentication->signUp(email, u"Shop@12345"_qs)).code, 0);
        if (!m_backend->capabilities().verifiedAtSignUp) {
            // Unverified, the flow stops at the form with the verification notice.
            const auto unverified = run(m_flow->signIn(email, u"Shop@12345"_qs, false));
            QVERIFY(unverified.unverified);
            QCOMPARE(unverified.view, LoginFlow::View::Form);
            m_backend->verifyEmail(email);
        }
        const auto outcome = run(m_flow->signIn(email, u" Shop@12345 "_qs, true));
        QVERIFY2(m_session->currentAccount, qPrintable(lastNotice()));
        QCOMPARE(outcome.view, LoginFlow::View::Projects);
    }

    // Reads the membership document straight from the backend; an empty string covers a failed
    // read, a missing document or an absent userId field.
    QString boundUserId(const QString &membershipId)
    {
        const auto stored
            = run(m_backend->documents().getDocument(*CloudPath::membership(membershipId)));
        return stored && *stored ? (*stored)->fields.value(u"userId"_qs).toString() : QString();
    }

    // Failure text for QVERIFY2; empty when no notice was shown.
    QString lastNotice() const
    {
        return m_notices.shown.isEmpty() ? QString() : m_notices.shown.last().message;
    }
    QString trans(AppStrings key) const { return m_translator->trans(key); }

    // These three are handed by reference to services declared below; members are destroyed in
    // reverse order, so they outlive those services.
    MemoryCredentialStore m_credentials;
    FixedNetworkTime m_time;
    RecordedNotices m_notices;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BackendUnderTest> m_backend;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<PreferencesStore> m_store;
    std::unique_ptr<AppPreferences> m_preferences;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<AuthenticationService> m_authentication;
    std::unique_ptr<UserProjectServices> m_memberships;
    std::unique_ptr<ProjectService> m_projects;
    std::unique_ptr<BoxStore> m_boxes;
    std::unique_ptr<ProductStore> m_products;
    std::unique_ptr<TicketStore> m_tickets;
    std::unique_ptr<LoginFlow> m_flow;
};

QTEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_login_flow.moc"
