#pragma once

#include "printer_transport.h"

#include <chrono>

namespace Tillbook {

// The CUPS calls themselves, built as the module "cups" (CupsTransport loads it on first use).
// Jobs go out as raw data; the server is the one CUPS clients use (CUPS_SERVER or the system
// default).
class CupsSpooler final : public PrinterTransport
{
public:
    CupsSpooler(QString documentName, std::chrono::milliseconds timeout);

    Expected<QStringList> installedPrinters() override;
    Result sendRaw(const QString &printer, const QByteArray &bytes) override;

private:
    QString m_documentName;
    std::chrono::milliseconds m_timeout;
};

} // namespace Tillbook

// What the module exports: a new spooler, owned by the caller.
extern "C" Q_DECL_EXPORT Tillbook::PrinterTransport *
tillbook_new_cups_spooler(const QString &documentName, qint64 timeoutMs);
