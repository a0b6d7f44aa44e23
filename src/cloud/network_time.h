#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace Tillbook {

class ServerClock;

// A time that does not come from this computer's clock, for records that must not carry a
// wrong local date (a project's creation time).
class NetworkTime
{
public:
    virtual ~NetworkTime() = default;
    // The time in UTC, or nothing when it cannot be had.
    virtual QCoro::Task<std::optional<QDateTime>> getNetworkTime() = 0;
};

// The "Date" header of a web site's answer to a HEAD request, waited for at most `limit`.
class HttpNetworkTime final : public NetworkTime
{
public:
    HttpNetworkTime(QNetworkAccessManager &network, QUrl site,
                    std::chrono::milliseconds limit = std::chrono::seconds(5));
    QCoro::Task<std::optional<QDateTime>> getNetworkTime() override;

private:
    QNetworkAccessManager &m_network;
    QUrl m_site;
    std::chrono::milliseconds m_limit;
};

// The embedded backend's own clock: on one computer it is the time the shop's data is kept in.
class ServerClockTime final : public NetworkTime
{
public:
    explicit ServerClockTime(ServerClock &clock)
        : m_clock(clock)
    { }
    QCoro::Task<std::optional<QDateTime>> getNetworkTime() override;

private:
    ServerClock &m_clock;
};

// Reads an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"); an invalid date-time otherwise.
QDateTime parseHttpDate(const QByteArray &text);

} // namespace Tillbook
