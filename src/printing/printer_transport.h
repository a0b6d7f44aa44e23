#pragma once

#include "records/expected.h"
#include "records/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tillbook {

// One way of getting raw receipt bytes to a printer: the system's print spooler, or a network
// printer's raw port. Calls block for a bounded time, so the printer manager runs them off the
// UI thread; a failure says what went wrong.
class PrinterTransport
{
public:
    virtual ~PrinterTransport() = default;

    // The printers this transport can reach, by the names sendRaw takes.
    virtual Expected<QStringList> installedPrinters() = 0;
    // Sends the bytes unchanged, as one job.
    virtual Result sendRaw(const QString &printer, const QByteArray &bytes) = 0;
};

} // namespace Tillbook
