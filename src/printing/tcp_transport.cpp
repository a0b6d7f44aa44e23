/*
 * Sends raw bytes to a network printer over TCP. parseAddress splits the typed address into host
 * and port. sendRaw then connects, writes everything and closes, with every step under one
 * deadline taken from the timeout.
 */
#include "tcp_transport.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace Tillbook {

TcpTransport::TcpTransport(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{ }

std::optional<TcpTransport::Address> TcpTransport::parseAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    Address address;
    QString port;
    // Bracketed form: "[fe80::1]:9101" gives host "fe80::1" and port "9101". Anything after "]"
    // other than ":port" is refused.
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        address.host = trimmed.mid(1, close - 1);
        const QString rest = trimmed.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            port = rest.mid(1);
        }
    } else {
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        if (colon >= 0 && trimmed.indexOf(QLatin1Char(':'), colon + 1) >= 0)
            return std::nullopt; // a bare IPv6 address must be bracketed
        // Example: "printer:9101" gives host "printer" and port "9101", while "printer" alone
        // keeps the default port.
        address.host = colon < 0 ? trimmed : trimmed.left(colon);
        if (colon >= 0)
            port = trimmed.mid(colon + 1);
    }
    if (address.host.isEmpty() || address.host.contains(QLatin1Char(' ')))
        return std::nullopt;
    // A null port means none was written, so the default stays. An empty one, as in "host:", is
    // not null and fails the conversion.
    if (!port.isNull()) {
        bool valid = false;
        const uint number = port.toUInt(&valid);
        // Port 0 and anything above 65535 are refused before the narrowing cast.
        if (!valid || number == 0 || number > 65535)
            return std::nullopt;
        address.port = quint16(number);
    }
    return address;
}

Result TcpTransport::sendRaw(const QString &addressText, const QByteArray &bytes)
{
    const auto address = parseAddress(addressText);
    if (!address)
        return Result::error(QStringLiteral("\"%1\" is not a printer address").arg(addressText));
    // One deadline covers connecting, writing and closing, so each wait gets only the time that is
    // left.
    const QDeadlineTimer deadline(m_timeout);
    QTcpSocket socket;
    socket.connectToHost(address->host, address->port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Result::error(QStringLiteral("The printer at %1 cannot be reached: %2")
                                 .arg(addressText, socket.errorString()));
    if (socket.write(bytes) != bytes.size())
        return Result::error(QStringLiteral("The receipt could not be sent to %1: %2")
                                 .arg(addressText, socket.errorString()));
    // write() only queues the bytes. The loop waits until they have all left the socket or the
    // deadline passes.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            socket.abort();
            return Result::error(
                QStringLiteral("The printer at %1 did not take the whole receipt in time")
                    .arg(addressText));
        }
    }
    socket.disconnectFromHost();
    // disconnectFromHost can close at once when nothing is pending, so the state is checked before
    // waiting for the disconnect.
    if (socket.state() != QAbstractSocket::UnconnectedState
        && !socket.waitForDisconnected(int(deadline.remainingTime()))) {
        socket.abort();
        return Result::error(
            QStringLiteral("The printer at %1 did not take the whole receipt in time")
                .arg(addressText));
    }
    return Result::success({});
}

} // namespace Tillbook
