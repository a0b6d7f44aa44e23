#pragma once

#include "cloud_service_course.h"
#include "records/project.h"

#include <functional>

namespace Tillbook {

// Creates, reads and updates memberships (USERS_PROJECTS/{membershipId}) and keeps the two
// indexes that find a user's projects (USERS_PROJECTS_FOR_USER/{email}/DATA) and a project's
// members (USERS_PROJECTS_FOR_PROJECT/{projectId}/DATA). Every operation ends with a Result:
// code 0, or -1 with the reason.
class UserProjectServices
{
public:
    using ListReceiver = std::function<void(QList<UserProject>)>;
    using Receiver = std::function<void(UserProject)>;

    UserProjectServices(CloudBackend backend, Session &session, const Translator &translator,
                        CloudTimeLimits limits = {});

    // The memberships of one e-mail, in index order. The first membership that cannot be read
    // fails the whole listing and the receiver is not called.
    QCoro::Task<Result> getUserProjects(QString email, ListReceiver receiver);
    // The memberships of one project, under the same rule.
    QCoro::Task<Result> getProjectUsers(QString projectId, ListReceiver receiver);
    // One membership; a missing document is a failure.
    QCoro::Task<Result> getProject(QString membershipId, Receiver receiver);
    // Writes the membership under a new id, then the user index, then the project index. A
    // failing write ends it; the writes before it stay.
    QCoro::Task<Result> addProjectToUser(QString email, UserProject membership, Receiver receiver);
    // Replaces an existing membership (by its id); fails when there is none.
    QCoro::Task<Result> updateProject(UserProject membership);

private:
    QCoro::Task<Result> listing(Expected<QString> indexPath, ListReceiver receiver);
    QCoro::Task<std::variant<QDateTime, Result>> set(QString path, QVariantMap content,
                                                     QString prefix);

    CloudServiceCourse m_course;
    DocumentStore &m_documents; // only for client-made membership ids
};

} // namespace Tillbook
