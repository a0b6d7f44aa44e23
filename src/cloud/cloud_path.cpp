/*
 * Builds slash-separated paths into the cloud store's collections, from fixed collection names and
 * the ids or e-mails callers pass. Every builder but `memberships` goes through `join`, which
 * refuses a segment that is empty, "." or "..", or holds "/" or "\". Most collections nest their
 * documents under a "DATA" segment, e.g. "PROJECTS_PRODUCTS/<project>/DATA/<product>".
 */
#include "cloud_path.h"

namespace Tillbook {

namespace {

// Fixed collection and segment names; they pass `refusalOf` like any caller's segment.
const QString projectsSettings = QStringLiteral("PROJECTS_SETTINGS");
const QString projectsProducts = QStringLiteral("PROJECTS_PRODUCTS");
const QString projectsTickets = QStringLiteral("PROJECTS_TICKETS");
const QString usersProjects = QStringLiteral("USERS_PROJECTS");
const QString usersProjectsForUser = QStringLiteral("USERS_PROJECTS_FOR_USER");
const QString usersProjectsForProject = QStringLiteral("USERS_PROJECTS_FOR_PROJECT");
const QString feedbacks = QStringLiteral("FEEDBACKS");
const QString data = QStringLiteral("DATA");
const QString userTickets = QStringLiteral("USER_TICKETS");

} // namespace

// Answers an empty text when the segment is accepted, else the reason, e.g. "a/b" is refused for
// its "/".
QString CloudPath::refusalOf(const QString &segment)
{
    if (segment.isEmpty())
        return QStringLiteral("an empty name cannot be part of a cloud path");
    if (segment == u"." || segment == u"..")
        return QStringLiteral("\"%1\" cannot be part of a cloud path").arg(segment);
    if (segment.contains(u'/'))
        return QStringLiteral("\"%1\" holds \"/\" and cannot be part of a cloud path").arg(segment);
    // A folder separator on Windows: the embedded backend's pictures are files.
    if (segment.contains(u'\\'))
        return QStringLiteral("\"%1\" holds \"\\\" and cannot be part of a cloud path")
            .arg(segment);
    return {};
}

// Each segment is checked before the empty-list check; the first refusal found is the answer.
Expected<QString> CloudPath::join(const QStringList &segments)
{
    for (const QString &segment : segments) {
        const QString refusal = refusalOf(segment);
        if (!refusal.isEmpty())
            return Expected<QString>::failure(refusal);
    }
    if (segments.isEmpty())
        return Expected<QString>::failure(QStringLiteral("a cloud path needs a segment"));
    return segments.join(u'/');
}

Expected<QString> CloudPath::projectSettings(const QString &projectId)
{
    return join({projectsSettings, projectId});
}

Expected<QString> CloudPath::products(const QString &projectId)
{
    return join({projectsProducts, projectId, data});
}

Expected<QString> CloudPath::product(const QString &projectId, const QString &productId)
{
    return join({projectsProducts, projectId, data, productId});
}

Expected<QString> CloudPath::tickets(const QString &projectId, const QString &memberUserId)
{
    // Tickets are kept per member inside the project.
    return join({projectsTickets, projectId, data, memberUserId, userTickets});
}

Expected<QString> CloudPath::ticket(const QString &projectId, const QString &memberUserId,
                                    const QString &ticketId)
{
    return join({projectsTickets, projectId, data, memberUserId, userTickets, ticketId});
}

// A fixed name with nothing from the caller, so it needs no check.
QString CloudPath::memberships()
{
    return usersProjects;
}

Expected<QString> CloudPath::membership(const QString &membershipId)
{
    return join({usersProjects, membershipId});
}

// The e-mail is a path segment itself, so an address holding "/" or "\" is refused.
Expected<QString> CloudPath::projectsOfUser(const QString &email)
{
    return join({usersProjectsForUser, email, data});
}

Expected<QString> CloudPath::projectOfUser(const QString &email, const QString &projectId)
{
    return join({usersProjectsForUser, email, data, projectId});
}

Expected<QString> CloudPath::usersOfProject(const QString &projectId)
{
    return join({usersProjectsForProject, projectId, data});
}

Expected<QString> CloudPath::userOfProject(const QString &projectId, const QString &email)
{
    return join({usersProjectsForProject, projectId, data, email});
}

Expected<QString> CloudPath::feedback(const QString &feedbackId)
{
    return join({feedbacks, feedbackId});
}

Expected<QString> CloudPath::productPicture(const QString &projectId, const QString &productId)
{
    // Unlike `product`, no "DATA" segment: the picture's path is a sibling of "DATA" under the
    // project.
    return join({projectsProducts, projectId, productId});
}

} // namespace Tillbook
