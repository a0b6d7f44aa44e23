/*
 * Two ways to get a time that does not come from this computer's clock: the Date header of a HEAD
 * answer, or the ServerClock's serverTime. Either one answers nothing on any failure: a timeout, a
 * missing or unreadable header, or an error from the clock.
 */
#include "network_time.h"

#include "document_store.h"

#include <QCoroNetworkReply>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace Tillbook {

QDateTime parseHttpDate(const QByteArray &text)
{
    // Day and month names are English whatever the user's language.
    QDateTime parsed = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()),
                                               QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!parsed.isValid())
        return {};
    // The 'GMT' in the format is matched as literal text, so the parsed value has to be marked as
    // UTC here.
    parsed.setTimeSpec(Qt::UTC);
    return parsed;
}

HttpNetworkTime::HttpNetworkTime(QNetworkAccessManager &network, QUrl site,
                                 std::chrono::milliseconds limit)
    : m_network(network)
    , m_site(std::move(site))
    , m_limit(limit)
{ }

QCoro::Task<std::optional<QDateTime>> HttpNetworkTime::getNetworkTime()
{
    QNetworkRequest request(m_site);
    // The transfer timeout and the wait below both use the same limit.
    request.setTransferTimeout(int(m_limit.count()));
    // The reply is deleted when the coroutine returns, whichever path it takes.
    std::unique_ptr<QNetworkReply> reply(m_network.head(request));
    auto watched = qCoro(reply.get());
    auto waiting = watched.waitForFinished(m_limit);
    const bool finished = co_await waiting;
    if (!finished) {
        // The wait ran out before the reply finished, so the request is cut off rather than left
        // running.
        reply->abort();
        co_return std::nullopt;
    }
    if (!reply->hasRawHeader("Date"))
        co_return std::nullopt;
    const QDateTime date = parseHttpDate(reply->rawHeader("Date"));
    if (!date.isValid())
        co_return std::nullopt;
    co_return date;
}

QCoro::Task<std::optional<QDateTime>> ServerClockTime::getNetworkTime()
{
    auto asking = m_clock.serverTime();
    const Expected<QDateTime> time = co_await asking;
    if (!time)
        co_return std::nullopt;
    co_return *time;
}

} // namespace Tillbook
