/*
 * Forwards both transport calls to a CUPS spooler made by a module that is loaded on the first
 * call. spooler() keeps either that spooler, owned here, or the reason loading failed, and each
 * call then delegates or turns that reason into its own failure.
 */
#include "cups_transport.h"

#include "io/shared_module.h"

namespace Tillbook {

CupsTransport::CupsTransport(QString documentName, std::chrono::milliseconds timeout)
    : m_documentName(std::move(documentName))
    , m_timeout(timeout)
{ }

CupsTransport::~CupsTransport() = default;

Expected<PrinterTransport *> CupsTransport::spooler()
{
    // std::call_once lets only the first caller load, even when worker threads race. Later callers
    // wait for it and then see the same spooler or error. A failed load is not tried again.
    std::call_once(m_loading, [this] {
        using NewSpooler = PrinterTransport *(const QString &, qint64);
        const auto newSpooler
            = SharedModule::function<NewSpooler>("cups", "tillbook_new_cups_spooler");
        if (newSpooler)
            m_spooler.reset((*newSpooler)(m_documentName, qint64(m_timeout.count())));
        else
            m_loadError = newSpooler.error();
    });
    if (!m_spooler)
        return Expected<PrinterTransport *>::failure(
            QStringLiteral("The print service cannot be used: %1").arg(m_loadError));
    return m_spooler.get();
}

Expected<QStringList> CupsTransport::installedPrinters()
{
    const Expected<PrinterTransport *> loaded = spooler();
    if (!loaded)
        return Expected<QStringList>::failure(loaded.error());
    return (*loaded)->installedPrinters();
}

Result CupsTransport::sendRaw(const QString &printer, const QByteArray &bytes)
{
    const Expected<PrinterTransport *> loaded = spooler();
    if (!loaded)
        return Result::error(loaded.error());
    return (*loaded)->sendRaw(printer, bytes);
}

} // namespace Tillbook
