#pragma once

#include "printer_transport.h"

#include <chrono>
#include <optional>

namespace Tillbook {

// A network receipt printer's raw port (9100 unless the address names another): the bytes are
// written to a TCP connection that is then closed.
class TcpTransport final : public PrinterTransport
{
public:
    static constexpr quint16 defaultPort = 9100;

    explicit TcpTransport(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    struct Address
    {
        QString host;
        quint16 port = defaultPort;
    };
    // "host", "host:port", "[v6 address]" or "[v6 address]:port"; nothing when malformed.
    static std::optional<Address> parseAddress(const QString &text);

    // A network printer is not discovered: its address is typed in.
    Expected<QStringList> installedPrinters() override { return QStringList(); }
    // Fails when the connection is refused, or when connecting or writing everything does not
    // finish within the time limit.
    Result sendRaw(const QString &address, const QByteArray &bytes) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace Tillbook
