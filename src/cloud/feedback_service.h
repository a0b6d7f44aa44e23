#pragma once

#include "cloud_service_course.h"
#include "records/feedback.h"

namespace Tillbook {

class Clock;

// Sends what a user writes to the makers: FEEDBACKS/{id}. No time limit: the user waits on
// the dialog's spinner until the database answers.
class FeedBackService
{
public:
    FeedBackService(CloudBackend backend, Session &session, const Translator &translator);

    // The feedback record of a message sent now by the open project's member: its id is "P-"
    // and the instant in milliseconds, its date the local time.
    static FeedbackModel makeFeedback(const Session &session, const Clock &clock,
                                      const QString &message);

    QCoro::Task<Result> createFeedback(FeedbackModel feedback);

private:
    CloudServiceCourse m_course;
};

} // namespace Tillbook
