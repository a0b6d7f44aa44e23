#pragma once

#include "cloud_service_course.h"
#include "records/ticket.h"

#include <functional>

namespace Tillbook {

class AppPreferences;
class Clock;

// Carries the open project's tickets between this device and the cloud copy. Each member's
// tickets lie under that member's user id (PROJECTS_TICKETS/{projectId}/DATA/{memberUserId}/
// USER_TICKETS). Every operation ends with a Result: code 0, or -1 with the reason.
class TicketService
{
public:
    // Stores what a download brought; the download waits for it, and a failure here fails the
    // download before its time is saved, so nothing is skipped by the next one.
    using Receiver = std::function<QCoro::Task<Result>(QList<Ticket>)>;

    TicketService(CloudBackend backend, Session &session, AppPreferences &preferences,
                  const Translator &translator, CloudTimeLimits limits = {});

    QCoro::Task<Result> addTicketCloud(QString memberUserId, Ticket ticket);
    // Fails when the ticket has no cloud document under that member.
    QCoro::Task<Result> updateTicketCloud(QString memberUserId, Ticket ticket);
    QCoro::Task<Result> getAllTicketsCloud(QString memberUserId, Receiver receiver);
    QCoro::Task<Result> getNewTicketsCloud(QString memberUserId, QDateTime cutOff,
                                           Receiver receiver);

private:
    QCoro::Task<Result> write(QString memberUserId, Ticket ticket, bool update);
    QCoro::Task<Result> download(QString memberUserId, std::optional<QDateTime> cutOff,
                                 Receiver receiver);

    CloudServiceCourse m_course;
    AppPreferences &m_preferences;
};

} // namespace Tillbook
