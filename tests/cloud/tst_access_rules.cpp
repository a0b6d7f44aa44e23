#include "cloud_test_support.h"
#include "records/project.h"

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

const QString project = QStringLiteral("12345678");
const QString password = QStringLiteral("Shop@12345");

QVariantMap membership(const QString &id, const Account &account, bool admin, bool active = true,
                       const QString &userId = {})
{
    UserProject made;
    made.id = id;
    made.userEmail = account.email;
    made.userId = userId;
    made.projectId = project;
    made.isAdmin = admin;
    made.canAddProduct = admin;
    made.isActive = active;
    return made.toMap();
}

QVariantMap index(const QString &membershipId)
{
    return {{u"userProjectId"_qs, membershipId}};
}

enum class Operation { Set, Update, Get, List, PutPicture };

struct Step
{
    const Account *actor; // nullptr: signed out
    Operation operation;
    QString path;
    QVariantMap fields;
    bool allowed;
    const char *why;
};

} // namespace

// A project's life, step by step, on the backend under test with its access rules on: real
// accounts, signed in in turn, each access allowed or refused as the rules say.
class TestAccessRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectLifeFollowsTheRules()
    {
        QTemporaryDir folder;
        auto backend = makeBackendUnderTest(folder.path());
        AccountService &accounts = backend->accounts();
        Account owner {{}, u"owner@shop.co"_qs, false};
        Account cashier {{}, u"cash@shop.co"_qs, false};
        Account sleeper {{}, u"zz@shop.co"_qs, false}; // an inactive cashier
        Account outsider {{}, u"out@else.co"_qs, false};
        for (Account *account : {&owner, &cashier, &sleeper, &outsider}) {
            const auto created = run(accounts.createAccount(account->email, password));
            QVERIFY2(created, qPrintable(created.error()));
            account->uid = created->uid;
        }
        run(accounts.signOut());
        backend->setRulesApply(true);

        const QVariantMap settings {{u"id"_qs, project}, {u"email"_qs, owner.email}};
        const QString ownerIndex = u"USERS_PROJECTS_FOR_PROJECT/"_qs + project + u"/DATA/"_qs;
        const QString userIndex = u"USERS_PROJECTS_FOR_USER/"_qs;
        const QString products = u"PROJECTS_PRODUCTS/"_qs + project + u"/DATA"_qs;
        const QString tickets = u"PROJECTS_TICKETS/"_qs + project + u"/DATA/"_qs;
        const QString picture = u"PROJECTS_PRODUCTS/"_qs + project + u"/P-1"_qs;
        const QVariantMap item {{u"id"_qs, u"X"_qs}};
        const QList<Step> steps = {
            {nullptr,
             Operation::Get,
             u"PROJECTS_SETTINGS/"_qs + project,
             {},
             false,
             "nothing without an account"},
            {&owner,
             Operation::Get,
             u"PROJECTS_SETTINGS/"_qs + project,
             {},
             true,
             "free ids are found by reading"},
            {&owner,
             Operation::List,
             u"PROJECTS_SETTINGS"_qs,
             {},
             false,
             "but projects are not listed"},
            {&outsider, Operation::Set, u"PROJECTS_SETTINGS/"_qs + project, settings, false,
             "a project is created under the creator's own e-mail"},
            {&owner, Operation::Set, u"PROJECTS_SETTINGS/"_qs + project, settings, true,
             "creating a project"},
            {&outsider, Operation::Set, u"USERS_PROJECTS/m-out"_qs,
             membership(u"m-out"_qs, outsider, true), false,
             "only the owner makes the first administrator"},
            {&owner, Operation::Set, u"USERS_PROJECTS/m-own"_qs,
             membership(u"m-own"_qs, owner, true), true, "the owner's membership"},
            {&outsider,
             Operation::Get,
             u"USERS_PROJECTS/m-own"_qs,
             {},
             false,
             "outsiders read no membership"},
            {&owner, Operation::Set, userIndex + owner.email + u"/DATA/"_qs + project,
             index(u"m-own"_qs), true, "the owner's user index"},
            {&owner, Operation::Set, ownerIndex + owner.email, index(u"m-own"_qs), true,
             "the owner's project index"},
            {&outsider, Operation::Update, u"PROJECTS_SETTINGS/"_qs + project, settings, false,
             "only the owner and administrators change the project"},
            {&owner, Operation::Update, u"PROJECTS_SETTINGS/"_qs + project, settings, true,
             "the owner changes the project"},
            {&owner, Operation::Set, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, false), true, "inviting a cashier"},
            {&owner, Operation::Set, ownerIndex + cashier.email, index(u"m-own"_qs), false,
             "an index must point at that e-mail's membership"},
            {&owner,
             Operation::Set,
             ownerIndex + cashier.email,
             {{u"userProjectId"_qs, u"m-cash"_qs}, {u"extra"_qs, true}},
             false,
             "and hold nothing else"},
            {&owner, Operation::Set, ownerIndex + cashier.email, index(u"m-cash"_qs), true,
             "the cashier's project index"},
            {&owner, Operation::Set, userIndex + cashier.email + u"/DATA/"_qs + project,
             index(u"m-cash"_qs), true, "the cashier's user index"},
            {&owner, Operation::Set, u"USERS_PROJECTS/m-zz"_qs,
             membership(u"m-zz"_qs, sleeper, false, false), true, "an inactive cashier"},
            {&owner, Operation::Set, ownerIndex + sleeper.email, index(u"m-zz"_qs), true,
             "the inactive cashier's index"},
            {&sleeper, Operation::Set, ownerIndex + sleeper.email, index(u"m-zz"_qs), false,
             "a cashier writes no index, not even their own"},

            {&cashier,
             Operation::List,
             userIndex + cashier.email + u"/DATA"_qs,
             {},
             true,
             "a user lists their own projects"},
            {&cashier,
             Operation::List,
             userIndex + owner.email + u"/DATA"_qs,
             {},
             false,
             "and nobody else's"},
            {&cashier,
             Operation::Get,
             u"USERS_PROJECTS/m-cash"_qs,
             {},
             true,
             "a user reads their own membership"},
            {&cashier,
             Operation::Get,
             u"USERS_PROJECTS/m-missing"_qs,
             {},
             false,
             "a missing membership is nobody's"},
            {&cashier, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, true, true, cashier.uid), false,
             "a cashier cannot make themselves administrator"},
            {&cashier, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, false, true, owner.uid), false,
             "a member binds only their own user id"},
            {&cashier, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, false, true, cashier.uid), true,
             "a member binds their user id on first opening"},
            {&cashier, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, false, true, outsider.uid), false, "and only once"},
            {&sleeper, Operation::Update, u"USERS_PROJECTS/m-zz"_qs,
             membership(u"m-zz"_qs, sleeper, false, true), false,
             "an inactive cashier does not switch themselves on"},
            {&cashier,
             Operation::Get,
             u"USERS_PROJECTS/m-own"_qs,
             {},
             true,
             "members read the project's memberships"},
            {&cashier,
             Operation::List,
             ownerIndex.chopped(1),
             {},
             true,
             "members see the project's members"},
            {&sleeper,
             Operation::Get,
             ownerIndex + sleeper.email,
             {},
             true,
             "anyone reads their own index entry"},
            {&outsider, Operation::List, ownerIndex.chopped(1), {}, false, "outsiders do not"},
            {&cashier,
             Operation::Get,
             userIndex + owner.email + u"/DATA/"_qs + project,
             {},
             false,
             "only administrators read another user's index"},
            {&owner,
             Operation::Get,
             userIndex + cashier.email + u"/DATA/"_qs + project,
             {},
             true,
             "as they do"},

            {&cashier, Operation::List, products, {}, true, "members read products"},
            {&sleeper, Operation::List, products, {}, false, "inactive members do not"},
            {&outsider, Operation::List, products, {}, false, "outsiders do not"},
            {&cashier, Operation::Set, products + u"/P-1"_qs, item, false,
             "a cashier without the right adds no product"},
            {&owner, Operation::Set, products + u"/P-1"_qs, item, true,
             "an administrator adds products"},
            {&cashier, Operation::Get, products + u"/P-1"_qs, {}, true, "and members read them"},
            {&cashier, Operation::PutPicture, picture, {}, false, "nor pictures"},
            {&owner, Operation::PutPicture, picture, {}, true, "an administrator stores pictures"},
            {&owner,
             Operation::Set,
             u"USERS_PROJECTS/m-cash"_qs,
             {{u"id"_qs, u"m-cash"_qs},
              {u"userEmail"_qs, cashier.email},
              {u"userId"_qs, cashier.uid},
              {u"projectId"_qs, project}},
             true,
             "a membership written without its rights"},
            {&cashier, Operation::Set, products + u"/P-2"_qs, item, true,
             "has the default ones: active, and adding products"},

            {&cashier, Operation::Set, tickets + cashier.uid + u"/USER_TICKETS/T-1"_qs, item, true,
             "a member writes their own tickets"},
            {&cashier, Operation::Set, tickets + owner.uid + u"/USER_TICKETS/T-2"_qs, item, false,
             "and no one else's"},
            {&sleeper, Operation::Set, tickets + sleeper.uid + u"/USER_TICKETS/T-3"_qs, item, false,
             "an inactive member writes none"},
            {&cashier,
             Operation::List,
             tickets + cashier.uid + u"/USER_TICKETS"_qs,
             {},
             true,
             "a member reads their own tickets"},
            {&cashier,
             Operation::List,
             tickets + owner.uid + u"/USER_TICKETS"_qs,
             {},
             false,
             "a cashier does not read others' tickets"},
            {&owner,
             Operation::List,
             tickets + cashier.uid + u"/USER_TICKETS"_qs,
             {},
             true,
             "an administrator reads every member's tickets"},
            {&owner, Operation::Update, tickets + cashier.uid + u"/USER_TICKETS/T-1"_qs, item,
             false, "but writes tickets only under their own user id"},
            {&outsider,
             Operation::Get,
             tickets + cashier.uid + u"/USER_TICKETS/T-1"_qs,
             {},
             false,
             "outsiders read no ticket"},
            {&owner, Operation::Set, tickets + cashier.uid, item, false,
             "a member's ticket folder is no document"},

            {&outsider, Operation::Set, u"FEEDBACKS/P-1"_qs, item, true, "anyone sends feedback"},
            {&outsider, Operation::Get, u"FEEDBACKS/P-1"_qs, {}, false, "nobody reads it back"},
            {&outsider, Operation::Set, u"FEEDBACKS/P-1"_qs, item, false, "nor rewrites it"},
            {&owner, Operation::Set, u"ELSEWHERE/x"_qs, item, false, "unknown paths are closed"},
        };

        const Account *signedIn = nullptr;
        int number = 0;
        for (const Step &step : steps) {
            ++number;
            if (step.actor != signedIn) {
                if (step.actor) {
                    const auto switched = run(accounts.signIn(step.actor->email, password));
                    QVERIFY2(switched, qPrintable(switched.error()));
                } else {
                    run(accounts.signOut());
                }
                signedIn = step.actor;
            }
            QString error;
            switch (step.operation) {
            case Operation::Set:
                error = run(backend->documents().setDocument(step.path, step.fields)).error();
                break;
            case Operation::Update:
                error = run(backend->documents().updateDocument(step.path, step.fields)).error();
                break;
            case Operation::Get:
                error = run(backend->documents().getDocument(step.path)).error();
                break;
            case Operation::List:
                error = run(backend->documents().listDocuments(step.path)).error();
                break;
            case Operation::PutPicture:
                if (!step.allowed && !backend->capabilities().checksObjectRules)
                    continue;
                error = run(backend->objects().putObject(step.path, "bytes", u"image/png"_qs))
                            .error();
                break;
            }
            const bool denied = backend->isDenial(error);
            QVERIFY2(error.isEmpty() || denied, qPrintable(error));
            QVERIFY2(denied != step.allowed,
                     qPrintable(u"step %1 (%2): %3"_qs.arg(number)
                                    .arg(QString::fromLatin1(step.why))
                                    .arg(step.allowed ? u"denied"_qs : u"allowed"_qs)));
        }
    }
};

QTEST_GUILESS_MAIN(TestAccessRules)
#include "tst_access_rules.moc"
