/*
 * Writes single tickets to the cloud and reads ticket collections from it through one
 * CloudServiceCourse, which supplies the open project id, runs calls under time limits and turns
 * failures into Results. Adding and updating share write, and the two downloads share download.
 * The update flag, or the presence of a cut-off, picks the message prefix, the store call and the
 * time limit. After a download the receiver stores the records, and only then is the next cut-off
 * saved in preferences under the session's box prefix.
 */
#include "ticket_service.h"

#include "cloud_path.h"
#include "prefs/app_preferences.h"
#include "session/session.h"

namespace Tillbook {

TicketService::TicketService(CloudBackend backend, Session &session, AppPreferences &preferences,
                             const Translator &translator, CloudTimeLimits limits)
    : m_course(backend, session, translator, limits)
    , m_preferences(preferences)
{ }

QCoro::Task<Result> TicketService::addTicketCloud(QString memberUserId, Ticket ticket)
{
    auto writing = write(std::move(memberUserId), std::move(ticket), false);
    co_return co_await writing;
}

QCoro::Task<Result> TicketService::updateTicketCloud(QString memberUserId, Ticket ticket)
{
    auto writing = write(std::move(memberUserId), std::move(ticket), true);
    co_return co_await writing;
}

QCoro::Task<Result> TicketService::getAllTicketsCloud(QString memberUserId, Receiver receiver)
{
    auto downloading = download(std::move(memberUserId), std::nullopt, std::move(receiver));
    co_return co_await downloading;
}

QCoro::Task<Result> TicketService::getNewTicketsCloud(QString memberUserId, QDateTime cutOff,
                                                      Receiver receiver)
{
    auto downloading = download(std::move(memberUserId), cutOff, std::move(receiver));
    co_return co_await downloading;
}

QCoro::Task<Result> TicketService::write(QString memberUserId, Ticket ticket, bool update)
{
    const QString prefix = update ? QStringLiteral("Failed to update ticket: ")
                                  : QStringLiteral("Failed to add ticket: ");
    // A Result in the variant means no project id could be given; it is returned unchanged,
    // already carrying its reason.
    const auto projectId = m_course.projectId(prefix);
    if (const Result *refused = std::get_if<Result>(&projectId))
        co_return *refused;
    // The path builder may refuse its parts; its reason is sent back after the prefix, before any
    // cloud call.
    const auto path = CloudPath::ticket(std::get<QString>(projectId), memberUserId, ticket.id);
    if (!path)
        co_return Result::error(prefix + path.error());
    const QString documentPath = *path;
    // The map form carries the server-time marker in "updatedAt", so the document holds the
    // server's time of this write whatever the record says.
    const QVariantMap fields = ticket.toMap();
    // Path and fields are captured by value, so the call owns what it sends however long the
    // course holds it.
    CloudServiceCourse::Call<QDateTime> call
        = [documentPath, fields, update](DocumentStore &store) {
              return update ? store.updateDocument(documentPath, fields)
                            : store.setDocument(documentPath, fields);
          };
    const auto limit = update ? m_course.limits().write : m_course.limits().ticketUpload;
    auto running = m_course.run(std::move(call), limit, prefix);
    const auto outcome = co_await running;
    // The written time in a successful outcome is not used here; only success or failure reaches
    // the caller.
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    co_return Result::success(
        m_course.text(update ? AppStrings::Updated_successfully : AppStrings::Added_successfully));
}

QCoro::Task<Result> TicketService::download(QString memberUserId, std::optional<QDateTime> cutOff,
                                            Receiver receiver)
{
    // A cut-off marks a sync of newer tickets and its absence a full download; here it only picks
    // the wording, while the course gets the cut-off itself.
    const QString prefix = cutOff ? QStringLiteral("Failed to sync tickets: ")
                                  : QStringLiteral("Failed to download tickets: ");
    const auto projectId = m_course.projectId(prefix);
    if (const Result *refused = std::get_if<Result>(&projectId))
        co_return *refused;
    const auto path = CloudPath::tickets(std::get<QString>(projectId), memberUserId);
    if (!path)
        co_return Result::error(prefix + path.error());
    // On success the course answers the records together with the cut-off that the next sync
    // should start from.
    auto downloading = m_course.download<Ticket>(*path, cutOff, prefix);
    auto outcome = co_await downloading;
    if (const Result *failed = std::get_if<Result>(&outcome))
        co_return *failed;
    auto &downloaded = std::get<CloudServiceCourse::Downloaded<Ticket>>(outcome);
    // The records are stored first; the time is saved only once they are.
    auto receiving = receiver(std::move(downloaded.records));
    const Result received = co_await receiving;
    if (received.code != 0)
        co_return Result::error(prefix + received.message);
    // A failed save only warns: the records are already stored, and keeping the older cut-off
    // makes the next download fetch some tickets again.
    if (!m_preferences.saveLastDownloadTimeTickets(m_course.session().boxPrefix,
                                                   downloaded.nextCutOff))
        qWarning("The ticket download time could not be saved; the next download repeats more");
    co_return Result::success(cutOff ? QStringLiteral("Tickets synced successfully")
                                     : QStringLiteral("Tickets downloaded successfully"));
}

} // namespace Tillbook
