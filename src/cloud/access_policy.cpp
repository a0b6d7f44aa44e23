#include "access_policy.h"

#include "cloud_path.h"
#include "records/iso8601.h"
#include "records/map_values.h"
#include "records/product.h"
#include "records/project.h"
#include "records/ticket.h"
#include "store/ticket_store.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Tillbook {

namespace {

using Access = AccessPolicy::Access;

// The lookups the rules make for one caller.
class CallerRights
{
public:
    CallerRights(const Account &caller, const AccessPolicy::Reader &read)
        : m_caller(caller)
        , m_read(read)
    { }

    const Account &caller() const { return m_caller; }

    // The caller's membership of the project, active or not, through the project's member
    // index under the caller's e-mail.
    std::optional<UserProject> listedMembership(const QString &projectId) const
    {
        if (!CloudPath::refusalOf(projectId).isEmpty()
            || !CloudPath::refusalOf(m_caller.email).isEmpty())
            return std::nullopt;
        const auto index
            = m_read(u"USERS_PROJECTS_FOR_PROJECT/" + projectId + u"/DATA/" + m_caller.email);
        if (!index)
            return std::nullopt;
        const QString membershipId = index->value(u"userProjectId"_qs).toString();
        if (!CloudPath::refusalOf(membershipId).isEmpty())
            return std::nullopt;
        const auto stored = m_read(u"USERS_PROJECTS/" + membershipId);
        const auto member = stored ? UserProject::fromMap(*stored) : std::nullopt;
        if (!member || member->projectId != projectId || member->userEmail != m_caller.email)
            return std::nullopt;
        return member;
    }

    // The caller's active membership of the project.
    std::optional<UserProject> membership(const QString &projectId) const
    {
        auto member = listedMembership(projectId);
        return member && member->isActive ? member : std::nullopt;
    }

    // Whether the project's member index has an entry for `email` yet.
    bool hasMembership(const QString &projectId, const QString &email) const
    {
        return CloudPath::refusalOf(projectId).isEmpty() && CloudPath::refusalOf(email).isEmpty()
            && m_read(u"USERS_PROJECTS_FOR_PROJECT/" + projectId + u"/DATA/" + email);
    }

    bool isMember(const QString &projectId) const { return membership(projectId).has_value(); }

    bool isAdmin(const QString &projectId) const
    {
        const auto member = membership(projectId);
        return member && member->isAdmin;
    }

    bool mayAddProducts(const QString &projectId) const
    {
        const auto member = membership(projectId);
        return member && (member->isAdmin || member->canAddProduct);
    }

    // The e-mail of the project's owner; nothing when there is no such project.
    std::optional<QString> ownerEmail(const QString &projectId) const
    {
        if (!CloudPath::refusalOf(projectId).isEmpty())
            return std::nullopt;
        const auto project = m_read(u"PROJECTS_SETTINGS/" + projectId);
        if (!project)
            return std::nullopt;
        return project->value(u"email"_qs).toString();
    }

    bool isOwner(const QString &projectId) const { return ownerEmail(projectId) == m_caller.email; }

    // An index entry must point at a membership of that project and e-mail.
    bool indexMatches(const QVariantMap &incoming, const QString &projectId,
                      const QString &email) const
    {
        const QString membershipId = incoming.value(u"userProjectId"_qs).toString();
        if (incoming.size() != 1 || !CloudPath::refusalOf(membershipId).isEmpty())
            return false;
        const auto stored = m_read(u"USERS_PROJECTS/" + membershipId);
        const auto member = stored ? UserProject::fromMap(*stored) : std::nullopt;
        return member && member->projectId == projectId && member->userEmail == email;
    }

    bool mayWriteIndex(const QVariantMap &incoming, const QString &projectId,
                       const QString &email) const
    {
        // Administrators index anyone but the owner; the owner their own first membership.
        return indexMatches(incoming, projectId, email)
            && ((isAdmin(projectId) && ownerEmail(projectId) != email)
                || (isOwner(projectId) && email == m_caller.email
                    && !hasMembership(projectId, email)));
    }

private:
    const Account &m_caller;
    const AccessPolicy::Reader &m_read;
};

bool membershipAllows(const CallerRights &rights, Access access, const QVariantMap &stored,
                      const QVariantMap &incoming)
{
    const auto before = UserProject::fromMap(stored);
    const auto after = UserProject::fromMap(incoming);
    const QString email = rights.caller().email;
    switch (access) {
    case Access::Read:
        return before && (before->userEmail == email || rights.isMember(before->projectId));
    case Access::Create:
        // Administrators invite anyone but the owner; the owner makes their own first,
        // administrator, membership while the project has none for them.
        return after
            && ((rights.isAdmin(after->projectId)
                 && rights.ownerEmail(after->projectId) != after->userEmail)
                || (after->isAdmin && after->userEmail == email && rights.isOwner(after->projectId)
                    && !rights.hasMembership(after->projectId, email)));
    case Access::Update: {
        if (!before || !after || after->projectId != before->projectId)
            return false;
        const auto owner = rights.ownerEmail(before->projectId);
        if (rights.isAdmin(before->projectId) && owner != before->userEmail
            && owner != after->userEmail)
            return true;
        // A member opening the project for the first time binds their own user id, and
        // changes nothing else.
        UserProject bound = *before;
        bound.userId = rights.caller().uid;
        return before->userEmail == email && before->userId.isEmpty() && *after == bound;
    }
    case Access::List:
        return false;
    }
    return false;
}

// The record forms as the till's readers take them: exactly the record's keys, each of its
// type; numbers finite; date-times the readers' ISO 8601; "updatedAt" the server's time of the
// write (the marker the server replaces).
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isOptionalText(const QVariant &value)
{
    return isAbsent(value) || isText(value);
}

bool isBool(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool;
}

bool isFiniteNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

bool isDateText(const QVariant &value)
{
    return isText(value) && parseIso8601(value.toString()).has_value();
}

// Every key is one of `known`, and each of `required` is there.
bool hasKeys(const QVariantMap &data, const QStringList &known, const QStringList &required)
{
    for (auto key = data.keyBegin(); key != data.keyEnd(); ++key) {
        if (!known.contains(*key))
            return false;
    }
    for (const QString &key : required) {
        if (!data.contains(key))
            return false;
    }
    return true;
}

bool isProduct(const QVariantMap &data, const QString &productId)
{
    static const QStringList required
        = {u"id"_qs,        u"title"_qs,         u"unit"_qs,     u"buyPrice"_qs,
           u"sellPrice"_qs, u"barcode"_qs,       u"imageUrl"_qs, u"dateTime"_qs,
           u"isActive"_qs,  u"hasExpiration"_qs, u"updatedAt"_qs};
    static const QStringList known
        = required + QStringList {u"stock"_qs, u"description"_qs, u"category"_qs};
    const auto at = [&data](const char16_t *key) {
        return data.value(QString::fromUtf16(key));
    };
    return hasKeys(data, known, required) && at(u"id") == productId && isText(at(u"title"))
        && isText(at(u"unit")) && enumFromName<UnitType>(at(u"unit").toString())
        && isFiniteNumber(at(u"buyPrice")) && isFiniteNumber(at(u"sellPrice"))
        && isText(at(u"barcode")) && isText(at(u"imageUrl"))
        && (isAbsent(at(u"stock")) || isFiniteNumber(at(u"stock")))
        && isOptionalText(at(u"description")) && isOptionalText(at(u"category"))
        && isDateText(at(u"dateTime")) && isBool(at(u"isActive")) && isBool(at(u"hasExpiration"))
        && isServerTimestampMarker(at(u"updatedAt"));
}

bool isTicketLine(const QVariant &line)
{
    if (line.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap item = line.toMap();
    const auto at = [&item](const char16_t *key) {
        return item.value(QString::fromUtf16(key));
    };
    return isText(at(u"productId")) && isText(at(u"unite")) && isText(at(u"title"))
        && isFiniteNumber(at(u"unitPrice")) && isFiniteNumber(at(u"quantity"));
}

bool isTicket(const QVariantMap &data, const QString &ticketId)
{
    static const QStringList required
        = {u"id"_qs,         u"dateTime"_qs, u"operationType"_qs, u"items"_qs,
           u"totalPrice"_qs, u"userId"_qs,   u"totalProfit"_qs,   u"updatedAt"_qs};
    static const QStringList known
        = required + QStringList {u"notes"_qs, u"paymentMethod"_qs, u"isDeleted"_qs};
    const auto at = [&data](const char16_t *key) {
        return data.value(QString::fromUtf16(key));
    };
    if (!hasKeys(data, known, required) || at(u"items").typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList lines = at(u"items").toList();
    return at(u"id") == ticketId && isText(at(u"userId")) && isDateText(at(u"dateTime"))
        && isText(at(u"operationType"))
        && enumFromName<OperationType>(at(u"operationType").toString())
        && std::all_of(lines.begin(), lines.end(), isTicketLine)
        && isFiniteNumber(at(u"totalPrice")) && isFiniteNumber(at(u"totalProfit"))
        && isOptionalText(at(u"notes")) && isOptionalText(at(u"paymentMethod"))
        && (!at(u"isDeleted").isValid() || isBool(at(u"isDeleted")))
        && isServerTimestampMarker(at(u"updatedAt"));
}

// Whether `after` differs from `before` in the `changeable` keys only; a missing key and a
// null one are alike, as the till writes absent texts as nulls.
bool changesOnly(const QVariantMap &before, const QVariantMap &after, const QStringList &changeable)
{
    const auto differs = [&](const QString &key) {
        const QVariant old = before.value(key);
        const QVariant now = after.value(key);
        if (isAbsent(old) || isAbsent(now))
            return isAbsent(old) != isAbsent(now);
        return old != now;
    };
    for (const QVariantMap *fields : {&before, &after}) {
        for (auto key = fields->keyBegin(); key != fields->keyEnd(); ++key) {
            if (!changeable.contains(*key) && differs(*key))
                return false;
        }
    }
    return true;
}

} // namespace

bool AccessPolicy::allows(const std::optional<Account> &caller, Access access, const QString &path,
                          const QVariantMap &stored, const QVariantMap &incoming,
                          const Reader &read)
{
    if (!caller || caller->uid.isEmpty())
        return false;
    const QStringList s = path.split(u'/');
    if (s.size() == 2 && s[0] == u"FEEDBACKS")
        return access == Access::Create;
    // Everything else takes the caller's e-mail, which counts only once it is verified.
    if (!caller->emailVerified || !CloudPath::refusalOf(caller->email).isEmpty())
        return false;
    const CallerRights rights(*caller, read);
    const bool write = access == Access::Create || access == Access::Update;
    const auto is = [&s](std::initializer_list<const char16_t *> pattern) {
        if (qsizetype(pattern.size()) != s.size())
            return false;
        qsizetype index = 0;
        for (const char16_t *literal : pattern) {
            if (literal && s[index] != QStringView(literal))
                return false;
            ++index;
        }
        return true;
    };

    if (is({u"PROJECTS_SETTINGS", nullptr})) {
        // A free project id reads as missing; an existing project only for its members
        // (active or not: the project list shows why one cannot be entered) and its owner.
        if (access == Access::Read)
            return stored.isEmpty() || stored.value(u"email"_qs) == caller->email
                || rights.listedMembership(s[1]).has_value();
        if (access == Access::Create)
            return incoming.value(u"email"_qs) == caller->email;
        // The owner and the switch that blocks a project are not the clients' to change.
        const auto unchanged = [&](const QString &key) {
            return incoming.value(key) == stored.value(key);
        };
        return access == Access::Update && (rights.isOwner(s[1]) || rights.isAdmin(s[1]))
            && unchanged(u"email"_qs) && unchanged(u"isActive"_qs);
    }
    if (is({u"PROJECTS_PRODUCTS", nullptr, u"DATA"}))
        return access == Access::List && rights.isMember(s[1]);
    if (is({u"PROJECTS_PRODUCTS", nullptr, u"DATA", nullptr}))
        return write ? rights.mayAddProducts(s[1]) && isProduct(incoming, s[3])
                     : rights.isMember(s[1]);
    if (is({u"PROJECTS_TICKETS", nullptr, u"DATA", nullptr, u"USER_TICKETS"})
        || is({u"PROJECTS_TICKETS", nullptr, u"DATA", nullptr, u"USER_TICKETS", nullptr})) {
        const bool collection = s.size() == 5;
        if (collection != (access == Access::List))
            return false;
        const bool own = s[3] == caller->uid;
        // A member writes under their own id tickets of their own sales; an administrator
        // also, with another member's seller name, a ticket whose maker is unknown.
        if (write && own)
            return rights.isMember(s[1]) && isTicket(incoming, s[5])
                && (incoming.value(u"userId"_qs) == sellerName(caller->email)
                    || rights.isAdmin(s[1]));
        // An administrator cancels or restores a member's ticket in its own document, and
        // changes nothing else of it.
        if (write)
            return access == Access::Update && rights.isAdmin(s[1]) && isTicket(incoming, s[5])
                && changesOnly(stored, incoming, {u"isDeleted"_qs, u"updatedAt"_qs});
        return rights.isAdmin(s[1]) || (own && rights.isMember(s[1]));
    }
    if (is({u"USERS_PROJECTS", nullptr}))
        return membershipAllows(rights, access, stored, incoming);
    if (is({u"USERS_PROJECTS_FOR_USER", nullptr, u"DATA"}))
        return access == Access::List && s[1] == caller->email;
    if (is({u"USERS_PROJECTS_FOR_USER", nullptr, u"DATA", nullptr})) {
        if (write)
            return rights.mayWriteIndex(incoming, s[3], s[1]);
        return access == Access::Read && (s[1] == caller->email || rights.isAdmin(s[3]));
    }
    if (is({u"USERS_PROJECTS_FOR_PROJECT", nullptr, u"DATA"}))
        return access == Access::List && rights.isMember(s[1]);
    if (is({u"USERS_PROJECTS_FOR_PROJECT", nullptr, u"DATA", nullptr})) {
        if (write)
            return rights.mayWriteIndex(incoming, s[1], s[3]);
        return access == Access::Read && (s[3] == caller->email || rights.isMember(s[1]));
    }
    return false;
}

bool AccessPolicy::allowsObjectWrite(const std::optional<Account> &caller,
                                     const QString &objectPath, qint64 size,
                                     const QString &contentType, const Reader &read)
{
    if (!caller || caller->uid.isEmpty() || !caller->emailVerified)
        return false;
    static const QRegularExpression image(
        QRegularExpression::anchoredPattern(QStringLiteral("image/.*")));
    const QStringList segments = objectPath.split(u'/');
    return segments.size() == 3 && segments[0] == u"PROJECTS_PRODUCTS"
        && size <= maximumPictureBytes && image.match(contentType).hasMatch()
        && CallerRights(*caller, read).mayAddProducts(segments[1]);
}

} // namespace Tillbook
