/*
 * Builds feedback records from the session and a clock, and writes each one as a single document
 * whose path comes from the record's id. The write goes through the cloud course, which hands back
 * either the written time or a Result that already carries the prefix given here.
 */
#include "feedback_service.h"

#include "cloud_path.h"
#include "session/clock.h"
#include "session/session.h"

namespace Tillbook {

FeedBackService::FeedBackService(CloudBackend backend, Session &session,
                                 const Translator &translator)
    : m_course(backend, session, translator, {})
{ }

FeedbackModel FeedBackService::makeFeedback(const Session &session, const Clock &clock,
                                            const QString &message)
{
    const qint64 now = clock.currentMSecsSinceEpoch();
    FeedbackModel feedback;
    // For an instant of 1700000000000 ms the id is "P-1700000000000", and that same instant gives
    // the date, so the two always agree.
    feedback.id = u"P-" + QString::number(now);
    // Without an open project or membership these fields stay empty; the record is still built.
    feedback.idProject = session.currentProject ? session.currentProject->id : QString();
    feedback.idUser = session.currentMembership ? session.currentMembership->userId : QString();
    feedback.message = message;
    feedback.date = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime);
    return feedback;
}

QCoro::Task<Result> FeedBackService::createFeedback(FeedbackModel feedback)
{
    const QString prefix = QStringLiteral("Failed to send feedback: ");
    const auto path = CloudPath::feedback(feedback.id);
    // An id that CloudPath::feedback refuses fails before anything is sent.
    if (!path)
        co_return Result::error(prefix + path.error());
    const QString documentPath = *path;
    const QVariantMap content = feedback.toMap();
    // The path and the content are captured by value, so the call owns what it writes whenever the
    // course runs it.
    CloudServiceCourse::Call<QDateTime> call = [documentPath, content](DocumentStore &store) {
        return store.setDocument(documentPath, content);
    };
    auto sending = m_course.run(std::move(call), std::chrono::milliseconds(0), prefix);
    const auto sent = co_await sending;
    // Any failure returns the course's Result unchanged; on success the written time is not used.
    if (const Result *failed = std::get_if<Result>(&sent))
        co_return *failed;
    co_return Result::success(QStringLiteral("Feedback sent successfully"));
}

} // namespace Tillbook
