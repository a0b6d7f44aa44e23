/*
 * Creates and reads project settings documents through m_course. generateUniqueProjectId draws
 * random 8-digit ids and checks each one against the store until it finds a free one, which it
 * hands to the receiver. createProject writes a document under the project's id with a one-day
 * limit. getProject reads the document back and parses it into a Project.
 */
#include "project_service.h"

#include "cloud_path.h"

#include <QRandomGenerator>

namespace Tillbook {

namespace {

// Project creation waits as long as the write takes; a day stands for "no limit" while staying
// inside what a timer can count.
constexpr std::chrono::milliseconds creationLimit = std::chrono::hours(24);

// Returns 0 to 89999999, the range RandomSource promises.
quint32 systemRandom()
{
    return QRandomGenerator::system()->bounded(90000000u);
}

// Whether a project document is at `path`. Only members read a project: one the caller may
// not read exists, and its id is taken.
QCoro::Task<Expected<bool>> projectExists(DocumentStore &store, QString path)
{
    auto reading = store.getDocument(path);
    const auto read = co_await reading;
    // On a successful read, the optional document tells whether the path is taken.
    if (read)
        co_return read->has_value();
    if (store.isDenial(read.error()))
        co_return true;
    // Any other error ends the check, and with it the id generation, with that error.
    co_return Expected<bool>::failure(read.error());
}

} // namespace

ProjectService::ProjectService(CloudBackend backend, Session &session, const Translator &translator,
                               CloudTimeLimits limits, RandomSource random)
    : m_course(backend, session, translator, limits)
    , m_random(random ? std::move(random) : RandomSource(systemRandom))
{ }

QCoro::Task<Result> ProjectService::generateUniqueProjectId(IdReceiver receiver)
{
    const QString prefix = QStringLiteral("Failed to GeneratedId : ");
    // The loop has no bound. It ends only when an id is free or a check fails.
    for (;;) {
        // The modulo keeps any source inside the range. A draw of 5 gives 10000005, and 90000000
        // wraps to 10000000, so every candidate has 8 digits, from 10000000 to 99999999.
        const QString candidate = QString::number(10000000u + m_random() % 90000000u);
        const auto path = CloudPath::projectSettings(candidate);
        if (!path)
            co_return Result::error(prefix + path.error());
        const QString documentPath = *path;
        CloudServiceCourse::Call<bool> call = [documentPath](DocumentStore &store) {
            return projectExists(store, documentPath);
        };
        // Each existence check gets the write time limit.
        auto testing = m_course.run(std::move(call), m_course.limits().write, prefix);
        const auto outcome = co_await testing;
        if (const Result *failed = std::get_if<Result>(&outcome))
            co_return *failed;
        if (!std::get<bool>(outcome)) {
            receiver(candidate);
            co_return Result::success(QStringLiteral("Id Generated successfully"));
        }
    }
}

QCoro::Task<Result> ProjectService::createProject(Project project)
{
    const QString prefix = QStringLiteral("Failed to create Project : ");
    const auto path = CloudPath::projectSettings(project.id);
    if (!path)
        co_return Result::error(prefix + path.error());
    const QString documentPath = *path;
    const QVariantMap fields = project.toMap();
    CloudServiceCourse::Call<QDateTime> call = [documentPath, fields](DocumentStore &store) {
        return store.setDocument(documentPath, fields);
    };
    auto running = m_course.run(std::move(call), creationLimit, prefix);
    const auto outcome = co_await running;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    co_return Result::success(QStringLiteral("project created successfully"));
}

QCoro::Task<Result> ProjectService::getProject(QString projectId, ProjectReceiver receiver)
{
    const QString prefix = QStringLiteral("Failed: ");
    const auto path = CloudPath::projectSettings(projectId);
    if (!path)
        co_return Result::error(prefix + path.error());
    auto reading = m_course.readDocument(*path, prefix);
    const auto outcome = co_await reading;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    const auto &document = std::get<std::optional<Document>>(outcome);
    // A missing document is not an error: the receiver gets std::nullopt.
    if (!document) {
        receiver(std::nullopt);
        co_return Result::success(QStringLiteral("Null value"));
    }
    QString error;
    std::optional<Project> project = Project::fromMap(document->fields, &error);
    // A document that does not parse fails with its id and the parse error.
    if (!project)
        co_return Result::error(prefix + document->id + u": " + error);
    receiver(std::move(project));
    co_return Result::success(QStringLiteral("successfully"));
}

} // namespace Tillbook
