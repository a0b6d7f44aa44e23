#pragma once

#include "records/expected.h"

#include <QString>
#include <QStringList>

namespace Tillbook {

// Builds the slash-separated paths of the cloud documents. A value that becomes a segment (an
// id, an e-mail) is checked first: an empty one, "." or "..", or one holding "/" or "\" (a
// folder separator for the embedded pictures on Windows) would address another document or
// file, so it is refused with a message and never spliced in.
class CloudPath
{
public:
    static QString refusalOf(const QString &segment); // empty when the segment is acceptable
    static Expected<QString> join(const QStringList &segments);

    // PROJECTS_SETTINGS/{projectId}: a project's settings document.
    static Expected<QString> projectSettings(const QString &projectId);
    // PROJECTS_PRODUCTS/{projectId}/DATA: the products of a project, and one of them.
    static Expected<QString> products(const QString &projectId);
    static Expected<QString> product(const QString &projectId, const QString &productId);
    // PROJECTS_TICKETS/{projectId}/DATA/{memberUserId}/USER_TICKETS: one member's tickets.
    static Expected<QString> tickets(const QString &projectId, const QString &memberUserId);
    static Expected<QString> ticket(const QString &projectId, const QString &memberUserId,
                                    const QString &ticketId);
    // USERS_PROJECTS: the membership documents.
    static QString memberships();
    static Expected<QString> membership(const QString &membershipId);
    // USERS_PROJECTS_FOR_USER/{email}/DATA: the projects index of one e-mail.
    static Expected<QString> projectsOfUser(const QString &email);
    static Expected<QString> projectOfUser(const QString &email, const QString &projectId);
    // USERS_PROJECTS_FOR_PROJECT/{projectId}/DATA: the members index of one project.
    static Expected<QString> usersOfProject(const QString &projectId);
    static Expected<QString> userOfProject(const QString &projectId, const QString &email);
    // FEEDBACKS/{feedbackId}
    static Expected<QString> feedback(const QString &feedbackId);
    // The storage object holding a product's picture: PROJECTS_PRODUCTS/{projectId}/{productId}.
    static Expected<QString> productPicture(const QString &projectId, const QString &productId);
};

} // namespace Tillbook
