#include "access_policy.h"

#include "cloud_path.h"
#include "records/project.h"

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

    // The caller's active membership of the project, through the project's member index.
    std::optional<UserProject> membership(const QString &projectId) const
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
        if (!member || member->projectId != projectId || member->userEmail != m_caller.email
            || !member->isActive)
            return std::nullopt;
        return member;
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

    bool isOwner(const QString &projectId) const
    {
        if (!CloudPath::refusalOf(projectId).isEmpty())
            return false;
        const auto project = m_read(u"PROJECTS_SETTINGS/" + projectId);
        return project && project->value(u"email"_qs).toString() == m_caller.email;
    }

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
        return indexMatches(incoming, projectId, email)
            && (isAdmin(projectId) || (isOwner(projectId) && email == m_caller.email));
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
        return after
            && (rights.isAdmin(after->projectId)
                || (after->isAdmin && after->userEmail == email
                    && rights.isOwner(after->projectId)));
    case Access::Update: {
        if (!before || !after || after->projectId != before->projectId)
            return false;
        if (rights.isAdmin(before->projectId))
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

} // namespace

bool AccessPolicy::allows(const std::optional<Account> &caller, Access access, const QString &path,
                          const QVariantMap &stored, const QVariantMap &incoming,
                          const Reader &read)
{
    if (!caller || caller->uid.isEmpty())
        return false;
    const CallerRights rights(*caller, read);
    const QStringList s = path.split(u'/');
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
        if (access == Access::Read)
            return true; // free project ids are found by reading
        if (access == Access::Create)
            return incoming.value(u"email"_qs).toString() == caller->email;
        return access == Access::Update && (rights.isOwner(s[1]) || rights.isAdmin(s[1]));
    }
    if (is({u"PROJECTS_PRODUCTS", nullptr, u"DATA"}))
        return access == Access::List && rights.isMember(s[1]);
    if (is({u"PROJECTS_PRODUCTS", nullptr, u"DATA", nullptr}))
        return write ? rights.mayAddProducts(s[1]) : rights.isMember(s[1]);
    if (is({u"PROJECTS_TICKETS", nullptr, u"DATA", nullptr, u"USER_TICKETS"})
        || is({u"PROJECTS_TICKETS", nullptr, u"DATA", nullptr, u"USER_TICKETS", nullptr})) {
        const bool collection = s.size() == 5;
        if (collection != (access == Access::List))
            return false;
        const bool own = s[3] == caller->uid;
        // Administrators too write only under their own id.
        if (write)
            return own && rights.isMember(s[1]);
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
    if (is({u"FEEDBACKS", nullptr}))
        return access == Access::Create;
    return false;
}

bool AccessPolicy::allowsObjectWrite(const std::optional<Account> &caller,
                                     const QString &objectPath, const Reader &read)
{
    if (!caller || caller->uid.isEmpty())
        return false;
    const QStringList segments = objectPath.split(u'/');
    return segments.size() == 3 && segments[0] == u"PROJECTS_PRODUCTS"
        && CallerRights(*caller, read).mayAddProducts(segments[1]);
}

} // namespace Tillbook
