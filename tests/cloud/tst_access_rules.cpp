#include "embedded_backend.h"
#include "embedded_objects.h"
#include "records/project.h"
#include "session/clock.h"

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
const QString other = QStringLiteral("87654321");
const Account owner {u"uid-owner"_qs, u"owner@shop.co"_qs, true};
const Account cashier {u"uid-cash"_qs, u"cash@shop.co"_qs, true};
const Account sleeper {u"uid-zz"_qs, u"zz@shop.co"_qs, true}; // an inactive cashier
const Account outsider {u"uid-out"_qs, u"out@else.co"_qs, true};

QVariantMap membership(const QString &id, const Account &account, const QString &projectId,
                       bool admin, const QString &userId = {})
{
    UserProject made;
    made.id = id;
    made.userEmail = account.email;
    made.userId = userId;
    made.projectId = projectId;
    made.isAdmin = admin;
    made.canAddProduct = admin;
    made.isActive = &account != &sleeper;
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

class TestAccessRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectLifeFollowsTheRules()
    {
        QTemporaryDir folder;
        ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        auto backend = std::move(*EmbeddedBackend::open(folder.filePath(u"cloud.db"_qs), clock));
        const Account *actor = nullptr;
        backend->setCaller([&actor]() -> std::optional<Account> {
            return actor ? std::optional<Account>(*actor) : std::nullopt;
        });
        EmbeddedBackend *store = backend.get();
        EmbeddedObjects pictures(folder.filePath(u"objects"_qs),
                                 [store](QString path) { return store->mayStoreObject(path); });

        const QVariantMap settings {{u"id"_qs, project}, {u"email"_qs, owner.email}};
        const QString ownerIndex = u"USERS_PROJECTS_FOR_PROJECT/"_qs + project + u"/DATA/"_qs;
        const QString userIndex = u"USERS_PROJECTS_FOR_USER/"_qs;
        const QString products = u"PROJECTS_PRODUCTS/"_qs + project + u"/DATA"_qs;
        const QString tickets = u"PROJECTS_TICKETS/"_qs + project + u"/DATA/"_qs;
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
            {&outsider, Operation::Set, u"PROJECTS_SETTINGS/"_qs + project, settings, false,
             "a project is created under the creator's own e-mail"},
            {&owner, Operation::Set, u"PROJECTS_SETTINGS/"_qs + project, settings, true,
             "creating a project"},
            {&outsider, Operation::Set, u"USERS_PROJECTS/m-out"_qs,
             membership(u"m-out"_qs, outsider, project, true), false,
             "only the owner makes the first administrator"},
            {&owner, Operation::Set, u"USERS_PROJECTS/m-own"_qs,
             membership(u"m-own"_qs, owner, project, true), true, "the owner's membership"},
            {&owner, Operation::Set, userIndex + owner.email + u"/DATA/"_qs + project,
             index(u"m-own"_qs), true, "the owner's user index"},
            {&owner, Operation::Set, ownerIndex + owner.email, index(u"m-own"_qs), true,
             "the owner's project index"},
            {&owner, Operation::Set, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, project, false), true, "inviting a cashier"},
            {&owner, Operation::Set, ownerIndex + cashier.email, index(u"m-own"_qs), false,
             "an index must point at that e-mail's membership"},
            {&owner, Operation::Set, ownerIndex + cashier.email, index(u"m-cash"_qs), true,
             "the cashier's project index"},
            {&owner, Operation::Set, userIndex + cashier.email + u"/DATA/"_qs + project,
             index(u"m-cash"_qs), true, "the cashier's user index"},
            {&owner, Operation::Set, u"USERS_PROJECTS/m-zz"_qs,
             membership(u"m-zz"_qs, sleeper, project, false), true, "an inactive cashier"},
            {&owner, Operation::Set, ownerIndex + sleeper.email, index(u"m-zz"_qs), true,
             "the inactive cashier's index"},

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
            {&cashier, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, project, true, cashier.uid), false,
             "a cashier cannot make themselves administrator"},
            {&cashier, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, project, false, owner.uid), false,
             "a member binds only their own user id"},
            {&cashier, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             membership(u"m-cash"_qs, cashier, project, false, cashier.uid), true,
             "a member binds their user id on first opening"},
            {&cashier,
             Operation::List,
             ownerIndex.chopped(1),
             {},
             true,
             "members see the project's members"},
            {&outsider, Operation::List, ownerIndex.chopped(1), {}, false, "outsiders do not"},

            {&cashier, Operation::List, products, {}, true, "members read products"},
            {&sleeper, Operation::List, products, {}, false, "inactive members do not"},
            {&outsider, Operation::List, products, {}, false, "outsiders do not"},
            {&cashier, Operation::Set, products + u"/P-1"_qs, item, false,
             "a cashier without the right adds no product"},
            {&owner, Operation::Set, products + u"/P-1"_qs, item, true,
             "an administrator adds products"},
            {&cashier,
             Operation::PutPicture,
             u"PROJECTS_PRODUCTS/"_qs + project + u"/P-1"_qs,
             {},
             false,
             "nor pictures"},
            {&owner,
             Operation::PutPicture,
             u"PROJECTS_PRODUCTS/"_qs + project + u"/P-1"_qs,
             {},
             true,
             "an administrator stores pictures"},

            {&cashier, Operation::Set, tickets + cashier.uid + u"/USER_TICKETS/T-1"_qs, item, true,
             "a member writes their own tickets"},
            {&cashier, Operation::Set, tickets + owner.uid + u"/USER_TICKETS/T-2"_qs, item, false,
             "and no one else's"},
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
            {&owner, Operation::Update, tickets + cashier.uid + u"/USER_TICKETS/T-1"_qs, item, true,
             "and may cancel them"},
            {&outsider,
             Operation::Get,
             tickets + cashier.uid + u"/USER_TICKETS/T-1"_qs,
             {},
             false,
             "outsiders read no ticket"},

            {&outsider, Operation::Set, u"FEEDBACKS/P-1"_qs, item, true, "anyone sends feedback"},
            {&outsider, Operation::Get, u"FEEDBACKS/P-1"_qs, {}, false, "nobody reads it back"},
            {&owner, Operation::Set, u"ELSEWHERE/x"_qs, item, false, "unknown paths are closed"},
        };

        int number = 0;
        for (const Step &step : steps) {
            ++number;
            actor = step.actor;
            QString error;
            switch (step.operation) {
            case Operation::Set:
                error = run(backend->setDocument(step.path, step.fields)).error();
                break;
            case Operation::Update:
                error = run(backend->updateDocument(step.path, step.fields)).error();
                break;
            case Operation::Get:
                error = run(backend->getDocument(step.path)).error();
                break;
            case Operation::List:
                error = run(backend->listDocuments(step.path)).error();
                break;
            case Operation::PutPicture:
                error = run(pictures.putObject(step.path, "bytes", u"image/png"_qs)).error();
                break;
            }
            const bool denied = error.startsWith(u"permission denied");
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
