#pragma once

#include "cloud_service_course.h"
#include "records/project.h"

#include <functional>
#include <optional>

namespace Tillbook {

// Creates a project's settings document (PROJECTS_SETTINGS/{projectId}) under a fresh id and
// reads it back. Every operation ends with a Result: code 0, or -1 with the reason.
class ProjectService
{
public:
    // A whole number from 0 to 89999999, drawn anew for every candidate id.
    using RandomSource = std::function<quint32()>;
    using IdReceiver = std::function<void(QString)>;
    using ProjectReceiver = std::function<void(std::optional<Project>)>;

    ProjectService(CloudBackend backend, Session &session, const Translator &translator,
                   CloudTimeLimits limits = {}, RandomSource random = {});

    // Draws 8-digit ids until one has no settings document. Nothing reserves the id until
    // createProject writes it.
    QCoro::Task<Result> generateUniqueProjectId(IdReceiver receiver);
    QCoro::Task<Result> createProject(Project project);
    // Always read from the server; a missing document succeeds and hands over nothing.
    QCoro::Task<Result> getProject(QString projectId, ProjectReceiver receiver);

private:
    CloudServiceCourse m_course;
    RandomSource m_random;
};

} // namespace Tillbook
