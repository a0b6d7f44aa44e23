/*
 * Checks ProjectService and UserProjectServices against the cloud backend under test, through a
 * RecordingStore that notes every document operation so tests can assert which documents were
 * touched and in what order. init() builds both services on one CloudBackend and gives
 * ProjectService a draw function fed from m_draws, so each test plans the random numbers an id
 * generation may use. operation() maps a name to one service call with a chosen value in its path
 * segment, which lets the data-driven tests cover every call for the no-connection and
 * refused-segment cases. The other tests write memberships and their two indexes, read them back
 * through the services or straight from the backend, and compare.
 */
#include "cloud_path.h"
#include "cloud_test_support.h"
#include "i18n/translator.h"
#include "project_service.h"
#include "session/session.h"
#include "user_project_services.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// Passes every call on and notes it as "get|set|update|list path", so a test sees which
// documents were touched and in what order.
class RecordingStore final : public DocumentStore
{
public:
    explicit RecordingStore(DocumentStore &inner)
        : m_inner(inner)
    { }

    // Grows for the store's whole life, so tests clear it when only later calls matter. Queries
    // are noted as "query path" and batch writes only by their count, such as "set 3 documents".
    QStringList calls;

    QCoro::Task<Expected<std::optional<Document>>> getDocument(QString path) override
    {
        calls.append(u"get " + path);
        return m_inner.getDocument(path);
    }
    QCoro::Task<Expected<QDateTime>> setDocument(QString path, QVariantMap fields) override
    {
        calls.append(u"set " + path);
        return m_inner.setDocument(path, fields);
    }
    QCoro::Task<Expected<QDateTime>> setDocuments(DocumentWrites documents) override
    {
        calls.append(u"set " + QString::number(documents.size()) + u" documents");
        return m_inner.setDocuments(documents);
    }
    QCoro::Task<Expected<QDateTime>> updateDocument(QString path, QVariantMap fields) override
    {
        calls.append(u"update " + path);
        return m_inner.updateDocument(path, fields);
    }
    QCoro::Task<Expected<DocumentList>> listDocuments(QString path) override
    {
        calls.append(u"list " + path);
        return m_inner.listDocuments(path);
    }
    QCoro::Task<Expected<DocumentList>> queryGreaterThan(QString path, QString field,
                                                         QDateTime after) override
    {
        calls.append(u"query " + path);
        return m_inner.queryGreaterThan(path, field, after);
    }
    // Id creation and denial tests are forwarded without being noted, so they never show up in
    // calls.
    QString newDocumentId() override { return m_inner.newDocumentId(); }
    bool isDenial(const QString &error) const override { return m_inner.isDenial(error); }

private:
    DocumentStore &m_inner;
};

// The owner's address starts with a capital letter, which the ordering and letter-case checks rely
// on. membership() makes only this exact string an administrator.
const QString owner = QStringLiteral("Owner@shop.test");
const QString cashier = QStringLiteral("cashier@shop.test");

UserProject membership(const QString &projectId, const QString &email)
{
    UserProject made;
    made.projectId = projectId;
    made.userEmail = email;
    made.isAdmin = email == owner;
    return made;
}

// Every field is fixed, including a UTC creation time, so a project read back can be compared
// whole with the one written.
Project project(const QString &id)
{
    Project made;
    made.id = id;
    made.email = owner;
    made.businessTitle = QStringLiteral("Corner shop");
    made.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    made.isActive = true;
    made.projectCurrency = ProjectCurrency::EURO;
    return made;
}

// Returns the membership id an index document points at, or an empty string when there is no
// document.
QString indexValue(const std::optional<Document> &document)
{
    return document ? document->fields.value(QStringLiteral("userProjectId")).toString()
                    : QString();
}

} // namespace

class TestProjectServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void noConnectionMakesNoCall_data();
    void noConnectionMakesNoCall();
    void refusedSegmentBeforeAnyCall_data();
    void refusedSegmentBeforeAnyCall();
    void projectRoundTrip();
    void generatedIdIsNeverAnExistingOne_data();
    void generatedIdIsNeverAnExistingOne();
    void membershipWritesInOrder();
    void invitationTakesTheComposedAddress();
    void listingsFollowTheIndexes();
    void missingMembershipFailsListing();
    void updateNeedsAnExistingMembership_data();
    void updateNeedsAnExistingMembership();

private:
    Result operation(const QString &name, const QString &value);
    UserProject added(const QString &email, const UserProject &made);
    std::optional<Document> document(const Expected<QString> &path);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<BackendUnderTest> m_backend;
    std::unique_ptr<RecordingStore> m_store;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<ProjectService> m_projects;
    std::unique_ptr<UserProjectServices> m_memberships;
    QList<quint32> m_draws;
    int m_receiverCalls = 0;
};

void TestProjectServices::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_backend = makeBackendUnderTest(m_folder->path());
    m_store = std::make_unique<RecordingStore>(m_backend->documents());
    m_session = std::make_unique<Session>();
    m_translator = std::make_unique<Translator>(*m_session);
    QVERIFY(m_translator->loadLoginTrans());
    // Both services share one backend view, so the recording sees the calls of either.
    const CloudBackend backend {*m_store, m_backend->connection()};
    m_draws.clear();
    // The draw function hands out m_draws front to back and aborts the run if a service asks for
    // more than the test planned.
    m_projects = std::make_unique<ProjectService>(backend, *m_session, *m_translator,
                                                  CloudTimeLimits {}, [this] {
                                                      if (m_draws.isEmpty())
                                                          qFatal("more draws than planned");
                                                      return m_draws.takeFirst();
                                                  });
    m_memberships = std::make_unique<UserProjectServices>(backend, *m_session, *m_translator);
    // Reset here because the counting receivers fill it across several calls within a test.
    m_receiverCalls = 0;
}

void TestProjectServices::cleanup()
{
    // Services go before the recording store and backend they point into, and the folder goes
    // last.
    m_memberships.reset();
    m_projects.reset();
    m_store.reset();
    m_backend.reset();
    m_folder.reset();
}

// Runs one operation with `value` in the place of its path segment.
Result TestProjectServices::operation(const QString &name, const QString &value)
{
    // Takes any arguments, so one counter serves every receiver signature. Any receiver that is
    // reached shows up in m_receiverCalls.
    auto count = [this](auto &&...) {
        ++m_receiverCalls;
    };
    if (name == u"generateUniqueProjectId") {
        // One planned draw, enough for a single candidate id.
        m_draws = {0};
        return run(m_projects->generateUniqueProjectId(count));
    }
    if (name == u"createProject")
        return run(m_projects->createProject(project(value)));
    if (name == u"getProjectSettings")
        return run(m_projects->getProject(value, count));
    if (name == u"getUserProjects")
        return run(m_memberships->getUserProjects(value, count));
    if (name == u"getProjectUsers")
        return run(m_memberships->getProjectUsers(value, count));
    if (name == u"getMembership")
        return run(m_memberships->getProject(value, count));
    // In this case `value` is the e-mail, with a fixed project. In the next case it is the project
    // id, with the owner's address.
    if (name == u"addProjectToUserEmail")
        return run(
            m_memberships->addProjectToUser(value, membership(u"10000000"_qs, value), count));
    if (name == u"addProjectToUserProject")
        return run(m_memberships->addProjectToUser(owner, membership(value, owner), count));
    // The value becomes the membership id the update addresses.
    if (name == u"updateProject") {
        UserProject changed = membership(u"10000000"_qs, owner);
        changed.id = value;
        return run(m_memberships->updateProject(changed));
    }
    // An unknown name aborts the run rather than returning a result a test could misread.
    qFatal("unknown operation");
}

// Adds a membership and returns what the receiver got, the stored membership with its new id. On
// failure the message is logged and a default UserProject with an empty id comes back, which
// callers check.
UserProject TestProjectServices::added(const QString &email, const UserProject &made)
{
    UserProject received;
    const Result result = run(m_memberships->addProjectToUser(
        email, made, [&received](UserProject membership) { received = membership; }));
    if (!result.isSuccess())
        qWarning("%s", qPrintable(result.message));
    return received;
}

// Reads straight from the backend, past the recording store, so checks never add to calls. An
// invalid path aborts the run; a failed read and a missing document both give nullopt.
std::optional<Document> TestProjectServices::document(const Expected<QString> &path)
{
    if (!path)
        qFatal("bad path in test");
    Expected<std::optional<Document>> read = run(m_backend->documents().getDocument(*path));
    return read.ok() ? *read : std::nullopt;
}

void TestProjectServices::noConnectionMakesNoCall_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"generateUniqueProjectId", "createProject", "getProjectSettings", "getUserProjects",
          "getProjectUsers", "getMembership", "addProjectToUserEmail", "updateProject"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestProjectServices::noConnectionMakesNoCall()
{
    QFETCH(QString, name);
    // With the backend unreachable, every operation must fail with the translated Checking_network
    // text before touching a document or calling its receiver.
    m_backend->setReachable(false);
    const Result result = operation(name, u"10000000"_qs);
    QCOMPARE(result, Result::error(m_translator->trans(AppStrings::Checking_network)));
    QCOMPARE(m_store->calls, QStringList());
    QCOMPARE(m_receiverCalls, 0);
}

void TestProjectServices::refusedSegmentBeforeAnyCall_data()
{
    // Each row pairs an operation with a value that cannot stand as a path segment, and the prefix
    // its error message must start with.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("e-mail with slash, add")
        << u"addProjectToUserEmail"_qs << u"a@b/../c"_qs << u"Failed to add Project To User: "_qs;
    // U+200B is invisible, so the address looks ordinary yet is expected to be refused.
    QTest::newRow("e-mail with a zero-width space, add")
        << u"addProjectToUserEmail"_qs << u"a\u200B@b.co"_qs
        << u"Failed to add Project To User: "_qs;
    QTest::newRow("project id dot dot, add")
        << u"addProjectToUserProject"_qs << u".."_qs << u"Failed to add Project To User: "_qs;
    QTest::newRow("e-mail dot, list")
        << u"getUserProjects"_qs << u"."_qs << u"Failed to get projects: "_qs;
    // An empty value is expected to be refused too, both for listing by project and for updating a
    // membership.
    QTest::newRow("empty project, list")
        << u"getProjectUsers"_qs << QString() << u"Failed to get projects: "_qs;
    QTest::newRow("membership with slash")
        << u"getMembership"_qs << u"a/b"_qs << u"Failed to get project: "_qs;
    QTest::newRow("empty membership, update")
        << u"updateProject"_qs << QString() << u"Failed to update project: "_qs;
    QTest::newRow("project with slash, create")
        << u"createProject"_qs << u"1/2"_qs << u"Failed to create Project : "_qs;
    QTest::newRow("project dot dot, read")
        << u"getProjectSettings"_qs << u".."_qs << u"Failed: "_qs;
}

void TestProjectServices::refusedSegmentBeforeAnyCall()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, prefix);
    const Result result = operation(name, value);
    QCOMPARE(result.code, -1);
    // The message must run past its prefix, so it carries a reason, and the value is refused
    // before any document call or receiver.
    QVERIFY2(result.message.startsWith(prefix) && result.message.size() > prefix.size(),
             qPrintable(result.message));
    QCOMPARE(m_store->calls, QStringList());
    QCOMPARE(m_receiverCalls, 0);
}

void TestProjectServices::projectRoundTrip()
{
    const Project made = project(u"12345678"_qs);
    // The exact success texts are part of what is checked.
    QCOMPARE(run(m_projects->createProject(made)),
             Result::success(u"project created successfully"_qs));

    std::optional<Project> received;
    auto receive = [&](std::optional<Project> read) {
        ++m_receiverCalls;
        received = read;
    };
    QCOMPARE(run(m_projects->getProject(made.id, receive)), Result::success(u"successfully"_qs));
    // The project read back equals the one written in every field, the UTC time included.
    QCOMPARE(received, std::optional<Project>(made));

    // A missing project is a success without a project, so callers can skip it.
    QCOMPARE(run(m_projects->getProject(u"87654321"_qs, receive)),
             Result::success(u"Null value"_qs));
    // The receiver ran for both reads, the second time with nullopt.
    QCOMPARE(m_receiverCalls, 2);
    QCOMPARE(received, std::nullopt);
}

void TestProjectServices::generatedIdIsNeverAnExistingOne_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<quint32>>("draws");
    QTest::addColumn<QString>("expected");
    // As the rows show, a draw n becomes the id 10000000 + n: 0 gives 10000000 and 89999999 gives
    // 99999999, the ends of the eight-digit range.
    QTest::newRow("lowest, free") << QStringList() << QList<quint32> {0} << u"10000000"_qs;
    QTest::newRow("highest, free") << QStringList() << QList<quint32> {89999999} << u"99999999"_qs;
    // Trace: 0 gives 10000000, taken; 45555555 gives 55555555, taken; 45555556 gives 55555556,
    // free, so that id is returned after three draws.
    QTest::newRow("existing ones skipped")
        << QStringList {u"10000000"_qs, u"55555555"_qs} << QList<quint32> {0, 45555555, 45555556}
        << u"55555556"_qs;
}

void TestProjectServices::generatedIdIsNeverAnExistingOne()
{
    QFETCH(QStringList, existing);
    QFETCH(QList<quint32>, draws);
    QFETCH(QString, expected);
    for (const QString &id : existing)
        QVERIFY(run(m_projects->createProject(project(id))).isSuccess());
    // Calls from creating the existing projects are dropped, so only the lookups for candidates
    // are counted.
    m_store->calls.clear();
    m_draws = draws;
    QStringList received;
    const Result result
        = run(m_projects->generateUniqueProjectId([&](QString id) { received.append(id); }));
    QCOMPARE(result, Result::success(u"Id Generated successfully"_qs));
    QCOMPARE(received, QStringList {expected});
    // Every planned draw was used and no more were asked for.
    QVERIFY(m_draws.isEmpty());
    QCOMPARE(m_store->calls.size(), draws.size()); // one existence test per candidate
}

void TestProjectServices::membershipWritesInOrder()
{
    const UserProject made = membership(u"12345678"_qs, owner);
    const UserProject received = added(owner, made);
    // Apart from its new 20-character id, the returned membership equals the one given.
    QCOMPARE(received.id.size(), 20);
    UserProject expected = made;
    expected.id = received.id;
    QCOMPARE(received, expected);

    const QString membershipPath = *CloudPath::membership(received.id);
    const QString userIndex = *CloudPath::projectOfUser(owner, made.projectId);
    const QString projectIndex = *CloudPath::userOfProject(made.projectId, owner);
    // Membership document first, then the index under the user, then the index under the project,
    // with no reads before the writes.
    QCOMPARE(m_store->calls,
             (QStringList {u"set " + membershipPath, u"set " + userIndex, u"set " + projectIndex}));

    const auto stored = document(membershipPath);
    QVERIFY(stored);
    // The stored membership carries its own id as a field and reads back through fromMap as the
    // returned membership.
    QCOMPARE(stored->fields.value(u"id"_qs).toString(), received.id);
    QCOMPARE(UserProject::fromMap(stored->fields), std::optional<UserProject>(expected));
    for (const QString &path : {userIndex, projectIndex}) {
        const auto index = document(path);
        QVERIFY(index);
        // Each index document holds only the membership id, under userProjectId.
        QCOMPARE(index->fields.keys(), QStringList {u"userProjectId"_qs});
        QCOMPARE(indexValue(index), received.id);
    }
}

// An accent typed as a letter and a combining mark is invited under the composed letter, the
// address the account signs in with.
void TestProjectServices::invitationTakesTheComposedAddress()
{
    // typed is "e" followed by the combining mark U+0301; composed is the single letter U+00E9.
    // Both display as the same address.
    const QString typed = u"e\u0301lise@b.co"_qs;
    const QString composed = u"\u00E9lise@b.co"_qs;
    const UserProject received = added(typed, membership(u"12345678"_qs, typed));
    // The returned membership and both index paths use the composed form, so the indexes are found
    // at the composed address.
    QCOMPARE(received.userEmail, composed);
    const auto index = document(CloudPath::userOfProject(u"12345678"_qs, composed));
    QVERIFY(index);
    QCOMPARE(indexValue(index), received.id);
    QVERIFY(document(CloudPath::projectOfUser(composed, u"12345678"_qs)));
}

void TestProjectServices::listingsFollowTheIndexes()
{
    // The owner is in two projects and the cashier in the first, so each listing direction has two
    // entries to order.
    const UserProject ownerFirst = added(owner, membership(u"10000001"_qs, owner));
    const UserProject ownerSecond = added(owner, membership(u"10000002"_qs, owner));
    const UserProject cashierFirst = added(cashier, membership(u"10000001"_qs, cashier));
    QVERIFY(!ownerFirst.id.isEmpty() && !ownerSecond.id.isEmpty() && !cashierFirst.id.isEmpty());

    QList<UserProject> received;
    auto receive = [&](QList<UserProject> list) {
        ++m_receiverCalls;
        received = list;
    };
    QCOMPARE(run(m_memberships->getUserProjects(owner, receive)),
             Result::success(u"Operation success"_qs));
    // Both of the owner's memberships come back, 10000001 before 10000002.
    QCOMPARE(received, (QList<UserProject> {ownerFirst, ownerSecond}));
    // The order in the next listing is by code point: 'O' (0x4F) comes before 'c' (0x63).
    QCOMPARE(run(m_memberships->getProjectUsers(u"10000001"_qs, receive)),
             Result::success(u"Operation success"_qs));
    // In the index's id order: "Owner@..." sorts before "cashier@...".
    QCOMPARE(received, (QList<UserProject> {ownerFirst, cashierFirst}));
    // The e-mail is a path segment as typed: another letter case is another user.
    QCOMPARE(run(m_memberships->getUserProjects(owner.toLower(), receive)),
             Result::success(u"Operation success"_qs));
    // The lower-cased address gives an empty list, still a success with the receiver called,
    // making three receiver calls in all.
    QCOMPARE(received, QList<UserProject>());
    QCOMPARE(m_receiverCalls, 3);
}

void TestProjectServices::missingMembershipFailsListing()
{
    // The first index entry points at a membership that no longer exists.
    QVERIFY(run(m_backend->documents().setDocument(*CloudPath::projectOfUser(owner, u"10000001"_qs),
                                                   {{u"userProjectId"_qs, u"gone"_qs}}))
                .ok());
    const UserProject kept = added(owner, membership(u"10000002"_qs, owner));
    QVERIFY(!kept.id.isEmpty());
    // Only the listing's own calls are kept for the check below.
    m_store->calls.clear();

    const Result result = run(
        m_memberships->getUserProjects(owner, [this](QList<UserProject>) { ++m_receiverCalls; }));
    // One missing membership fails the whole listing, and the receiver never sees the kept one.
    QCOMPARE(result, Result::error(u"Project not found"_qs));
    QCOMPARE(m_receiverCalls, 0);
    // No membership is read after the missing one.
    QCOMPARE(m_store->calls,
             (QStringList {u"list " + *CloudPath::projectsOfUser(owner),
                           u"get " + *CloudPath::membership(u"gone"_qs)}));
}

void TestProjectServices::updateNeedsAnExistingMembership_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing") << true;
    QTest::newRow("missing") << false;
}

void TestProjectServices::updateNeedsAnExistingMembership()
{
    QFETCH(bool, exists);
    // The existing case really adds the cashier's membership and keeps its id. The missing case
    // uses a membership never written, under the id "absent".
    UserProject changed = exists ? added(cashier, membership(u"10000001"_qs, cashier))
                                 : membership(u"10000001"_qs, cashier);
    if (!exists)
        changed.id = u"absent"_qs;
    // Two fields change, so the read-back shows whether the update reached the stored document.
    changed.userId = u"uid-7"_qs;
    changed.canSell = false;
    const Result result = run(m_memberships->updateProject(changed));
    UserProject read;
    const Result reading = run(m_memberships->getProject(
        changed.id, [&read](UserProject membership) { read = membership; }));
    if (exists) {
        QCOMPARE(result, Result::success(u"Project updated successfully"_qs));
        QCOMPARE(reading, Result::success(u"Operation success"_qs));
        QCOMPARE(read, changed);
    } else {
        QCOMPARE(result.code, -1);
        // 26 is the length of the prefix, so a reason must follow it.
        QVERIFY2(result.message.startsWith(u"Failed to update project: "_qs)
                     && result.message.size() > 26,
                 qPrintable(result.message));
        // The failed update did not create the document: reading it still reports not found.
        QCOMPARE(reading, Result::error(u"Project not found"_qs));
    }
}

QTEST_GUILESS_MAIN(TestProjectServices)
#include "tst_project_services.moc"
