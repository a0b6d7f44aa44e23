#pragma once

#include "printer_transport.h"

#include <chrono>

namespace Tillbook {

// The CUPS print service (Linux and macOS). Jobs go out as raw data; the server is the one
// CUPS clients use (CUPS_SERVER or the system default).
class CupsTransport final : public PrinterTransport
{
public:
    explicit CupsTransport(QString documentName = QStringLiteral("Tillbook receipt"),
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

    Expected<QStringList> installedPrinters() override;
    // Fails at once for a printer that is not installed or is stopped, and when the job is not
    // printed within the time limit (the job is then cancelled so it cannot print later).
    Result sendRaw(const QString &printer, const QByteArray &bytes) override;

private:
    QString m_documentName;
    std::chrono::milliseconds m_timeout;
};

} // namespace Tillbook
