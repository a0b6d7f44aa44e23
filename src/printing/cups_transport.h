#pragma once

#include "printer_transport.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace Tillbook {

// The CUPS print service (Linux and macOS). Jobs go out as raw data; the server is the one
// CUPS clients use (CUPS_SERVER or the system default). The CUPS library and what it brings
// (TLS, Kerberos, service discovery) are a module loaded by the first call, not at start-up.
class CupsTransport final : public PrinterTransport
{
public:
    explicit CupsTransport(QString documentName = QStringLiteral("Tillbook receipt"),
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~CupsTransport() override;

    Expected<QStringList> installedPrinters() override;
    // Fails at once for a printer that is not installed or is stopped, and when the job is not
    // printed within the time limit (the job is then cancelled so it cannot print later).
    Result sendRaw(const QString &printer, const QByteArray &bytes) override;

private:
    // The module's spooler, or why there is none. The printer manager calls from its worker
    // threads, so the first calls may race.
    Expected<PrinterTransport *> spooler();

    QString m_documentName;
    std::chrono::milliseconds m_timeout;
    std::once_flag m_loading;
    std::unique_ptr<PrinterTransport> m_spooler;
    QString m_loadError;
};

} // namespace Tillbook
