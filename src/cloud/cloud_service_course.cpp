/*
 * Implements the non-template parts of the cloud course. These are the open-project check, the
 * text lookup, and the connection test that runAction awaits before every call. It also holds the
 * timestamp rule that readRecords applies to each downloaded document, and the single-document
 * read. That read goes through run, so it gets the same connection test and time limit.
 */
#include "cloud_service_course.h"

#include "i18n/translator.h"
#include "session/session.h"

namespace Tillbook {

CloudServiceCourse::CloudServiceCourse(CloudBackend backend, Session &session,
                                       const Translator &translator, CloudTimeLimits limits)
    : m_backend(backend)
    , m_session(session)
    , m_translator(translator)
    , m_limits(limits)
{ }

std::variant<QString, Result> CloudServiceCourse::projectId(const QString &failurePrefix) const
{
    // The caller receives a Result instead of an id here, so it must check which alternative it
    // got before using the project.
    if (!m_session.currentProject)
        return Result::error(failurePrefix + QStringLiteral("no project is open"));
    return m_session.currentProject->id;
}

QString CloudServiceCourse::text(AppStrings key) const
{
    return m_translator.trans(key);
}

QCoro::Task<bool> CloudServiceCourse::connected()
{
    auto checking = m_backend.connection.hasInternet();
    co_return co_await checking;
}

} // namespace Tillbook

namespace Tillbook {

QString cloudTimestampProblem(const Document &document)
{
    const QVariant updatedAt = document.fields.value(QStringLiteral("updatedAt"));
    // Only a QDateTime passes. An "updatedAt" held as text is refused, and so is a missing one,
    // whose invalid QVariant has no date-time type.
    if (updatedAt.typeId() == QMetaType::QDateTime && updatedAt.toDateTime().isValid())
        return {};
    return QStringLiteral("\"updatedAt\" is not a server timestamp");
}

QCoro::Task<std::variant<std::optional<Document>, Result>>
CloudServiceCourse::readDocument(QString path, QString failurePrefix)
{
    Call<std::optional<Document>> call = [path](DocumentStore &store) {
        return store.getDocument(path);
    };
    auto running = run(std::move(call), m_limits.write, failurePrefix);
    co_return co_await running;
}

} // namespace Tillbook
