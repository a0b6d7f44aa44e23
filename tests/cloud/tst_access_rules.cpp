/*
 * Checks the access rules of whichever backend makeBackendUnderTest picks by replaying a scripted
 * project life. Six accounts are created and the rules are switched on. Then a list of Steps runs
 * in order: each step signs in its actor when that differs from the last one, performs one
 * document or picture operation, and checks that the outcome is a denial exactly when the step
 * expects a refusal. The steps depend on one another, because the memberships, indexes, products
 * and tickets written by allowed steps are what later rules read. A second case calls
 * AccessPolicy::allows directly with an in-memory reader, showing that an unverified member
 * reaches only feedback.
 */
#include "access_policy.h"
#include "cloud_test_support.h"
#include "records/product.h"
#include "records/project.h"
#include "records/ticket.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace Tillbook;

namespace {

// Blocks until the task completes and returns its result, so each step has finished before the
// next one starts.
template<typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(task);
}

// Every document belongs to this one project, and every account shares this password.
const QString project = QStringLiteral("12345678");
const QString password = QStringLiteral("Shop@12345");

// Builds a UserProject document for the account's address. canAddProduct follows admin, and userId
// stays empty unless given, as in an invitation nobody has opened yet.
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

// An index entry holds only the membership id. The steps require it to name the membership of the
// address in its path, and nothing more.
QVariantMap index(const QString &membershipId)
{
    return {{u"userProjectId"_qs, membershipId}};
}

// A complete product whose id must match its document id. The steps build invalid products from it
// with with().
QVariantMap productDocument(const QString &id)
{
    Product made;
    made.id = id;
    made.title = u"Tea"_qs;
    made.buyPrice = 1;
    made.sellPrice = 2.5;
    made.barcode = u"6111"_qs;
    made.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    return made.toMap();
}

// A one-line ticket whose seller goes into userId. The steps write it under a member's folder and
// change one field at a time.
QVariantMap ticketDocument(const QString &id, const QString &seller)
{
    Ticket made;
    made.id = id;
    made.dateTime = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    made.items = {TicketItem {u"P-1"_qs, u"piece"_qs, u"Tea"_qs, 2.5, 2}};
    made.totalPrice = 5;
    made.totalProfit = 3;
    made.userId = seller;
    return made.toMap();
}

// The same document with one field changed (an invalid value: removed).
QVariantMap with(QVariantMap fields, const QString &key, const QVariant &value)
{
    // For example, with(tea, "title", QVariant()) drops the title, giving a product with a missing
    // field.
    if (value.isValid())
        fields.insert(key, value);
    else
        fields.remove(key);
    return fields;
}

// A picture put: its media type and size.
QVariantMap picturePut(const QString &contentType, qsizetype size = 5)
{
    // Only the type and the size are kept; the picture step turns the size into that many bytes.
    return {{u"contentType"_qs, contentType}, {u"size"_qs, size}};
}

// VerifyEmail is not an access: it follows the verification link and ends the session.
enum class Operation { Set, Update, Get, List, PutPicture, VerifyEmail };

struct Step
{
    // Compared as a pointer with the account currently signed in, to decide whether a new sign-in
    // is needed.
    const Account *actor; // nullptr: signed out
    Operation operation;
    QString path;
    QVariantMap fields;
    // Whether the rules should let the step through. A denial must happen exactly when this is
    // false.
    bool allowed;
    // Printed with the step number when the outcome is the other one.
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
        // Holds the embedded backend's database for this case and is removed with it.
        QTemporaryDir folder;
        auto backend = makeBackendUnderTest(folder.path());
        AccountService &accounts = backend->accounts();
        // Read once: it decides whether late is created here and whether late's steps run.
        const bool verifiedAtOnce = backend->capabilities().verifiedAtSignUp;
        Account owner {{}, u"owner@shop.co"_qs, false};
        Account cashier {{}, u"cash@shop.co"_qs, false};
        Account sleeper {{}, u"zz@shop.co"_qs, false}; // an inactive cashier
        Account outsider {{}, u"out@else.co"_qs, false};
        Account deputy {{}, u"deputy@shop.co"_qs, false}; // an administrator, not the owner
        // Invited, then signed up by someone who cannot open the invitation's mail.
        Account late {{}, u"late@shop.co"_qs, false};
        // The accounts are made one after another with the same password, each followed by a
        // request for a verification mail.
        for (Account *account : {&owner, &cashier, &sleeper, &outsider, &deputy, &late}) {
            // Where sign-up verifies at once, late is never created and its uid stays empty. The
            // embedded rules are asked about unverified callers in the second case instead.
            if (account == &late && verifiedAtOnce)
                continue; // no unverified accounts here: the embedded case is below
            const auto created = run(accounts.createAccount(account->email, password));
            QVERIFY2(created, qPrintable(created.error()));
            // The uid is kept for the ticket folders and for binding memberships to their user.
            account->uid = created->uid;
            QVERIFY(run(accounts.sendEmailVerification()));
            // Every account except late follows its verification mail, so late stays unverified
            // until its VerifyEmail step.
            if (!verifiedAtOnce && account != &late)
                backend->verifyEmail(account->email);
        }
        // Signed out before the rules apply, which matches signedIn starting at nullptr below.
        run(accounts.signOut());
        // From here on, every document and picture call is made as the signed-in account and
        // judged by the rules.
        backend->setRulesApply(true);

        // The project settings name the owner by e-mail address. The steps change one field at a
        // time starting from here.
        const QVariantMap settings {
            {u"id"_qs, project}, {u"email"_qs, owner.email}, {u"isActive"_qs, true}};
        // Ends with a slash so that an address can be appended; chopped(1) gives the collection
        // path used for listing.
        const QString ownerIndex = u"USERS_PROJECTS_FOR_PROJECT/"_qs + project + u"/DATA/"_qs;
        const QString userIndex = u"USERS_PROJECTS_FOR_USER/"_qs;
        const QString products = u"PROJECTS_PRODUCTS/"_qs + project + u"/DATA"_qs;
        // Every member's tickets sit in folders under this path, one folder per uid.
        const QString tickets = u"PROJECTS_TICKETS/"_qs + project + u"/DATA/"_qs;
        const QString picture = u"PROJECTS_PRODUCTS/"_qs + project + u"/P-1"_qs;
        const QVariantMap item {{u"id"_qs, u"X"_qs}};
        const QVariantMap tea = productDocument(u"P-1"_qs);
        // The cashier's ticket folder, PROJECTS_TICKETS/12345678/DATA/ followed by the cashier's
        // uid and /USER_TICKETS/.
        const QString cashierTickets = tickets + cashier.uid + u"/USER_TICKETS/"_qs;
        const QString ownerTickets = tickets + owner.uid + u"/USER_TICKETS/"_qs;
        // The sale used in the cancel and restore steps, with cash as its seller.
        const QVariantMap sale = ticketDocument(u"T-1"_qs, u"cash"_qs);
        // The steps run in order and build on each other. The project, the owner's membership and
        // the indexes written by early allowed steps are what the rules read later. For example,
        // the refusal of m-own2 relies on m-own already existing, so moving or removing a step
        // changes what the following steps expect.
        QList<Step> steps = {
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
            {&outsider,
             Operation::Get,
             u"PROJECTS_SETTINGS/"_qs + project,
             {},
             false,
             "a project is read by its members and owner only"},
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
            {&owner, Operation::Set, u"USERS_PROJECTS/m-own2"_qs,
             membership(u"m-own2"_qs, owner, true), false,
             "the owner's first membership is made once"},
            {&owner, Operation::Set, ownerIndex + owner.email, index(u"m-own"_qs), false,
             "and so is its index"},
            {&outsider, Operation::Update, u"PROJECTS_SETTINGS/"_qs + project, settings, false,
             "only the owner and administrators change the project"},
            {&owner, Operation::Update, u"PROJECTS_SETTINGS/"_qs + project,
             with(settings, u"projectCurrency"_qs, u"EURO"_qs), true,
             "the owner changes the project"},
            {&owner, Operation::Update, u"PROJECTS_SETTINGS/"_qs + project,
             with(settings, u"email"_qs, outsider.email), false, "but gives it no other owner"},
            {&owner, Operation::Update, u"PROJECTS_SETTINGS/"_qs + project,
             with(settings, u"isActive"_qs, false), false, "nor switches it on or off"},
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
            {&sleeper,
             Operation::Get,
             u"PROJECTS_SETTINGS/"_qs + project,
             {},
             true,
             "an inactive member reads the project, to be told why it is closed"},
            {&owner, Operation::Set, u"USERS_PROJECTS/m-late"_qs,
             membership(u"m-late"_qs, late, false), true, "inviting an address without account"},
            {&owner, Operation::Set, ownerIndex + late.email, index(u"m-late"_qs), true,
             "and its index"},
        };
        // Run only where sign-up leaves late unverified: each access is refused before verifying
        // and allowed after, in the same order.
        if (!verifiedAtOnce) {
            steps += QList<Step> {
                {&late, Operation::Update, u"USERS_PROJECTS/m-late"_qs,
                 membership(u"m-late"_qs, late, false, true, late.uid), false,
                 "an unverified account does not take an invitation to its address"},
                {&late, Operation::List, products, {}, false, "nor reads the project's data"},
                {&late,
                 Operation::Get,
                 u"PROJECTS_SETTINGS/"_qs + project,
                 {},
                 false,
                 "nor the project"},
                {&late, Operation::VerifyEmail, {}, {}, true, "its owner follows the mail's link"},
                {&late, Operation::Update, u"USERS_PROJECTS/m-late"_qs,
                 membership(u"m-late"_qs, late, false, true, late.uid), true,
                 "and then opens the invitation"},
            };
        }
        // From here on, every actor is verified. Memberships are bound first; then an
        // administrator is made and held back from the owner's records; then products, pictures,
        // tickets and feedback are checked. The membership written without its rights, just before
        // P-2, shows the defaults that let the cashier add a product.
        steps += QList<Step> {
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
             u"PROJECTS_SETTINGS/"_qs + project,
             {},
             true,
             "members read the project"},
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

            {&owner, Operation::Set, u"USERS_PROJECTS/m-dep"_qs,
             membership(u"m-dep"_qs, deputy, true), true, "the owner makes an administrator"},
            {&owner, Operation::Set, ownerIndex + deputy.email, index(u"m-dep"_qs), true,
             "with its index"},
            {&deputy, Operation::Update, u"USERS_PROJECTS/m-own"_qs,
             membership(u"m-own"_qs, owner, false, false), false,
             "an administrator neither demotes nor switches off the owner"},
            {&deputy, Operation::Set, u"USERS_PROJECTS/m-own3"_qs,
             membership(u"m-own3"_qs, owner, false), false,
             "nor makes the owner another membership"},
            {&deputy, Operation::Set, ownerIndex + owner.email, index(u"m-own"_qs), false,
             "nor rewrites the owner's index"},
            {&deputy, Operation::Update, u"USERS_PROJECTS/m-cash"_qs,
             with(membership(u"m-cash"_qs, cashier, false, true, cashier.uid), u"userEmail"_qs,
                  owner.email),
             false, "nor gives a membership the owner's e-mail"},
            {&deputy, Operation::Update, u"PROJECTS_SETTINGS/"_qs + project,
             with(settings, u"isActive"_qs, false), false, "nor switches the project off"},
            {&deputy, Operation::Update, u"USERS_PROJECTS/m-zz"_qs,
             with(membership(u"m-zz"_qs, sleeper, false, false), u"canBuy"_qs, false), true,
             "but manages the other members"},
            {&owner, Operation::Update, u"USERS_PROJECTS/m-dep"_qs,
             membership(u"m-dep"_qs, deputy, false), true, "and the owner manages administrators"},

            {&cashier, Operation::List, products, {}, true, "members read products"},
            {&sleeper, Operation::List, products, {}, false, "inactive members do not"},
            {&outsider, Operation::List, products, {}, false, "outsiders do not"},
            {&cashier, Operation::Set, products + u"/P-1"_qs, tea, false,
             "a cashier without the right adds no product"},
            {&owner, Operation::Set, products + u"/P-1"_qs, tea, true,
             "an administrator adds products"},
            {&cashier, Operation::Get, products + u"/P-1"_qs, {}, true, "and members read them"},
            {&owner, Operation::Set, products + u"/P-3"_qs, tea, false,
             "a product's id is its document's id"},
            {&owner, Operation::Update, products + u"/P-1"_qs,
             with(tea, u"sellPrice"_qs, u"12abc"_qs), false, "a price is a number"},
            {&owner, Operation::Set, products + u"/P-4"_qs,
             with(productDocument(u"P-4"_qs), u"title"_qs, QVariant()), false,
             "a product has all its fields"},
            {&owner, Operation::Update, products + u"/P-1"_qs, with(tea, u"colour"_qs, u"red"_qs),
             false, "and no others"},
            {&owner, Operation::Update, products + u"/P-1"_qs, with(tea, u"unit"_qs, u"crate"_qs),
             false, "its unit is one of the units"},
            {&owner, Operation::Update, products + u"/P-1"_qs,
             with(tea, u"dateTime"_qs, u"2023-02-29T10:00:00.000"_qs), false,
             "its date a real day"},
            {&owner, Operation::Update, products + u"/P-1"_qs,
             with(tea, u"updatedAt"_qs, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)), false,
             "and its time of change the server's"},
            {&cashier, Operation::PutPicture, picture, picturePut(u"image/png"_qs), false,
             "nor pictures"},
            {&owner, Operation::PutPicture, picture, picturePut(u"image/png"_qs), true,
             "an administrator stores pictures"},
            {&owner, Operation::PutPicture, picture, picturePut(u"text/html"_qs), false,
             "only pictures"},
            {&owner, Operation::PutPicture, picture,
             picturePut(u"image/jpeg"_qs, AccessPolicy::maximumPictureBytes + 1), false,
             "of at most 5 MB"},
            {&owner,
             Operation::Set,
             u"USERS_PROJECTS/m-cash"_qs,
             {{u"id"_qs, u"m-cash"_qs},
              {u"userEmail"_qs, cashier.email},
              {u"userId"_qs, cashier.uid},
              {u"projectId"_qs, project}},
             true,
             "a membership written without its rights"},
            {&cashier, Operation::Set, products + u"/P-2"_qs, productDocument(u"P-2"_qs), true,
             "has the default ones: active, and adding products"},

            {&cashier, Operation::Set, cashierTickets + u"T-1"_qs, sale, true,
             "a member writes their own tickets"},
            {&cashier, Operation::Set, ownerTickets + u"T-2"_qs,
             ticketDocument(u"T-2"_qs, u"cash"_qs), false, "and no one else's"},
            {&sleeper, Operation::Set, tickets + sleeper.uid + u"/USER_TICKETS/T-3"_qs,
             ticketDocument(u"T-3"_qs, u"zz"_qs), false, "an inactive member writes none"},
            {&owner, Operation::Set, ownerTickets + u"T-9"_qs,
             ticketDocument(u"T-9"_qs, u"owner"_qs), true, "the owner sells too"},
            {&cashier, Operation::Set, cashierTickets + u"T-5"_qs,
             ticketDocument(u"T-9"_qs, u"cash"_qs), false,
             "a ticket claims no other id than its document's"},
            {&cashier, Operation::Set, cashierTickets + u"T-9"_qs,
             with(ticketDocument(u"T-9"_qs, u"owner"_qs), u"isDeleted"_qs, true), false,
             "nor another seller"},
            {&cashier, Operation::Set, cashierTickets + u"T-6"_qs,
             with(ticketDocument(u"T-6"_qs, u"cash"_qs), u"userId"_qs, QVariant()), false,
             "nor none"},
            {&cashier, Operation::Set, cashierTickets + u"T-6"_qs,
             with(ticketDocument(u"T-6"_qs, u"cash"_qs), u"updatedAt"_qs,
                  QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)),
             false, "its time of change is the server's"},
            {&cashier, Operation::Set, cashierTickets + u"T-6"_qs,
             with(ticketDocument(u"T-6"_qs, u"cash"_qs), u"totalPrice"_qs, u"NaN"_qs), false,
             "its totals are numbers"},
            {&cashier, Operation::Set, cashierTickets + u"T-6"_qs,
             with(ticketDocument(u"T-6"_qs, u"cash"_qs), u"items"_qs, u"none"_qs), false,
             "its lines a list"},
            {&cashier, Operation::Set, cashierTickets + u"T-6"_qs,
             with(ticketDocument(u"T-6"_qs, u"cash"_qs), u"operationType"_qs, u"gift"_qs), false,
             "its operation a sale or a purchase"},
            {&cashier, Operation::Set, cashierTickets + u"T-6"_qs,
             with(ticketDocument(u"T-6"_qs, u"cash"_qs), u"cashBack"_qs, 5), false,
             "and it holds the ticket's fields only"},
            {&cashier, Operation::Update, cashierTickets + u"T-1"_qs,
             with(sale, u"isDeleted"_qs, true), true, "a member cancels their own sale"},
            {&cashier,
             Operation::List,
             cashierTickets.chopped(1),
             {},
             true,
             "a member reads their own tickets"},
            {&cashier,
             Operation::List,
             ownerTickets.chopped(1),
             {},
             false,
             "a cashier does not read others' tickets"},
            {&owner,
             Operation::List,
             cashierTickets.chopped(1),
             {},
             true,
             "an administrator reads every member's tickets"},
            {&owner, Operation::Update, cashierTickets + u"T-1"_qs,
             with(with(sale, u"isDeleted"_qs, true), u"totalPrice"_qs, 1.0), false,
             "but changes nothing else of a member's ticket"},
            {&owner, Operation::Update, cashierTickets + u"T-1"_qs,
             with(with(sale, u"isDeleted"_qs, false), u"notes"_qs, u"x"_qs), false,
             "not even a note"},
            {&owner, Operation::Update, cashierTickets + u"T-1"_qs,
             with(sale, u"isDeleted"_qs, false), true,
             "an administrator restores a member's ticket in its own document"},
            {&owner, Operation::Set, cashierTickets + u"T-1"_qs, with(sale, u"isDeleted"_qs, true),
             true, "and cancels it again"},
            {&owner, Operation::Set, cashierTickets + u"T-7"_qs,
             ticketDocument(u"T-7"_qs, u"cash"_qs), false,
             "but makes no ticket under a member's id"},
            {&cashier, Operation::Update, ownerTickets + u"T-9"_qs,
             with(ticketDocument(u"T-9"_qs, u"owner"_qs), u"isDeleted"_qs, true), false,
             "a cashier cancels no one else's ticket"},
            {&owner, Operation::Set, ownerTickets + u"T-1"_qs, with(sale, u"isDeleted"_qs, true),
             true, "an administrator writes a ticket whose maker is unknown under their own id"},
            {&outsider,
             Operation::Get,
             cashierTickets + u"T-1"_qs,
             {},
             false,
             "outsiders read no ticket"},
            {&owner, Operation::Set, tickets + cashier.uid, sale, false,
             "a member's ticket folder is no document"},

            {&outsider, Operation::Set, u"FEEDBACKS/P-1"_qs, item, true, "anyone sends feedback"},
            {&outsider, Operation::Get, u"FEEDBACKS/P-1"_qs, {}, false, "nobody reads it back"},
            {&outsider, Operation::Set, u"FEEDBACKS/P-1"_qs, item, false, "nor rewrites it"},
            {&owner, Operation::Set, u"ELSEWHERE/x"_qs, item, false, "unknown paths are closed"},
        };

        // Starts signed out, as the accounts were left before the rules were switched on.
        const Account *signedIn = nullptr;
        int number = 0;
        for (const Step &step : steps) {
            ++number;
            // Signs in only when the actor changes, so a run of steps by one actor shares one
            // session. A failed sign-in ends the case.
            if (step.actor != signedIn) {
                if (step.actor) {
                    const auto switched = run(accounts.signIn(step.actor->email, password));
                    QVERIFY2(switched, qPrintable(switched.error()));
                } else {
                    run(accounts.signOut());
                }
                signedIn = step.actor;
            }
            // The step's error message, which is checked below for being empty or a denial.
            QString error;
            switch (step.operation) {
            case Operation::Set:
                error = run(backend->documents().setDocument(step.path, step.fields)).error();
                break;
            case Operation::Update:
                error = run(backend->documents().updateDocument(step.path, step.fields)).error();
                break;
            case Operation::Get:
                // A read of a missing document is judged by the rules too, as the m-missing step
                // shows.
                error = run(backend->documents().getDocument(step.path)).error();
                break;
            case Operation::List:
                error = run(backend->documents().listDocuments(step.path)).error();
                break;
            case Operation::PutPicture: {
                // Refused picture writes are skipped on a backend whose rules do not check
                // objects; allowed ones still run.
                if (!step.allowed && !backend->capabilities().checksObjectRules)
                    continue;
                // A put of size bytes, all 'x': the oversize step sends maximumPictureBytes + 1 of
                // them.
                const QByteArray bytes(step.fields.value(u"size"_qs).toLongLong(), 'x');
                const QString type = step.fields.value(u"contentType"_qs).toString();
                error = run(backend->objects().putObject(step.path, bytes, type)).error();
                break;
            }
            case Operation::VerifyEmail:
                // Verifies late's address. This step has no outcome to check.
                backend->verifyEmail(step.actor->email);
                // The next step signs in again, with a token that says so.
                run(accounts.signOut());
                // Resetting signedIn is what forces that sign-in, even when the next step's actor
                // is the same.
                signedIn = nullptr;
                continue;
            }
            const bool denied = backend->isDenial(error);
            // Any error other than a denial, such as a broken connection, fails the case whatever
            // the step expects.
            QVERIFY2(error.isEmpty() || denied, qPrintable(error));
            // Denied must be the opposite of allowed. A mismatch reports, for example, step 3 (but
            // projects are not listed): allowed.
            QVERIFY2(denied != step.allowed,
                     qPrintable(u"step %1 (%2): %3 %4"_qs.arg(number)
                                    .arg(QString::fromLatin1(step.why))
                                    .arg(step.allowed ? u"denied"_qs : u"allowed"_qs, error)));
        }
    }

    // Accounts on this computer are verified when they are made, so the embedded rules are
    // asked directly: a member is refused everything but feedback until their e-mail is.
    void unverifiedCallerReachesOnlyFeedback()
    {
        // Starts with emailVerified false; the loop below sets it both ways.
        Account member {u"uid-1"_qs, u"cash@shop.co"_qs, false};
        const QString settingsPath = u"PROJECTS_SETTINGS/"_qs + project;
        const QString membershipPath = u"USERS_PROJECTS/m-cash"_qs;
        // Just enough stored data for the rules to see the member: the project, an unbound cashier
        // membership, and the project index that points at it.
        const QMap<QString, QVariantMap> stored {
            {settingsPath, {{u"id"_qs, project}, {u"email"_qs, u"owner@shop.co"_qs}}},
            {membershipPath, membership(u"m-cash"_qs, member, false)},
            {u"USERS_PROJECTS_FOR_PROJECT/"_qs + project + u"/DATA/"_qs + member.email,
             index(u"m-cash"_qs)},
        };
        // The rules look up other documents through this reader. A path that is not stored reads
        // as absent.
        const AccessPolicy::Reader read = [&stored](const QString &path) {
            const auto found = stored.constFind(path);
            return found == stored.constEnd() ? std::nullopt : std::optional(*found);
        };
        using Access = AccessPolicy::Access;
        // Asks the rules for the member's access to the path, comparing the stored document before
        // with the one proposed after.
        const auto allowed = [&](Access access, const QString &path, const QVariantMap &before,
                                 const QVariantMap &after) {
            return AccessPolicy::allows(member, access, path, before, after, read);
        };
        // The membership bound to the member's uid, as it is on first opening.
        const QVariantMap binding = membership(u"m-cash"_qs, member, false, true, member.uid);
        // The same four questions are asked while unverified and then while verified.
        for (const bool verified : {false, true}) {
            member.emailVerified = verified;
            // Each project access is allowed exactly when the address is verified, for example
            // false for listing products while unverified.
            QCOMPARE(
                allowed(Access::List, u"PROJECTS_PRODUCTS/"_qs + project + u"/DATA"_qs, {}, {}),
                verified);
            QCOMPARE(allowed(Access::Update, membershipPath, stored[membershipPath], binding),
                     verified);
            QCOMPARE(allowed(Access::Read, settingsPath, stored[settingsPath], {}), verified);
            // Feedback is allowed whether or not the address is verified.
            QVERIFY(allowed(Access::Create, u"FEEDBACKS/P-1"_qs, {}, {{u"id"_qs, u"P-1"_qs}}));
        }
    }
};

// Runs the case without a GUI application.
QTEST_GUILESS_MAIN(TestAccessRules)
#include "tst_access_rules.moc"
