#include "cups_spooler.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <cups/cups.h>

#include <optional>

namespace Tillbook {

namespace {

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

http_t *connectToServer(std::chrono::milliseconds timeout)
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        int(timeout.count()), nullptr);
}

// The state of one job, or nothing when the server cannot say: the query failed (the
// printer was removed, the server went away...) or the job is no longer listed.
std::optional<ipp_jstate_t> jobState(http_t *http, const QByteArray &printer, int jobId)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, printer.constData(), 0, CUPS_WHICHJOBS_ALL);
    std::optional<ipp_jstate_t> state;
    for (int index = 0; index < count; ++index) {
        if (jobs[index].id == jobId)
            state = jobs[index].state;
    }
    if (count > 0)
        cupsFreeJobs(count, jobs);
    return state;
}

} // namespace

CupsSpooler::CupsSpooler(QString documentName, std::chrono::milliseconds timeout)
    : m_documentName(std::move(documentName))
    , m_timeout(timeout)
{ }

Expected<QStringList> CupsSpooler::installedPrinters()
{
    http_t *http = connectToServer(m_timeout);
    if (!http)
        return Expected<QStringList>::failure(
            QStringLiteral("The print service cannot be reached: %1").arg(lastCupsError()));
    const auto closeConnection = qScopeGuard([http] { httpClose(http); });
    cups_dest_t *destinations = nullptr;
    const int count = cupsGetDests2(http, &destinations);
    QStringList names;
    for (int index = 0; index < count; ++index) {
        if (!destinations[index].instance)
            names.append(QString::fromUtf8(destinations[index].name));
    }
    cupsFreeDests(count, destinations);
    return names;
}

Result CupsSpooler::sendRaw(const QString &printer, const QByteArray &bytes)
{
    const QDeadlineTimer deadline(m_timeout);
    http_t *http = connectToServer(m_timeout);
    if (!http)
        return Result::error(
            QStringLiteral("The print service cannot be reached: %1").arg(lastCupsError()));
    const auto closeConnection = qScopeGuard([http] { httpClose(http); });
    const QByteArray name = printer.toUtf8();

    // Asking for a job on a printer that does not exist gives a misleading server error:
    // look the printer up first.
    cups_dest_t *destination = cupsGetNamedDest(http, name.constData(), nullptr);
    if (!destination)
        return Result::error(QStringLiteral("The printer \"%1\" is not installed").arg(printer));
    const char *state
        = cupsGetOption("printer-state", destination->num_options, destination->options);
    const bool stopped = state && QByteArrayView(state) == QByteArrayView("5");
    cupsFreeDests(1, destination);
    if (stopped)
        return Result::error(QStringLiteral("The printer \"%1\" is stopped").arg(printer));

    const QByteArray title = m_documentName.toUtf8();
    const int jobId = cupsCreateJob(http, name.constData(), title.constData(), 0, nullptr);
    if (jobId == 0)
        return Result::error(
            QStringLiteral("The printer \"%1\" refused the job: %2").arg(printer, lastCupsError()));
    auto cancel = [&] {
        cupsCancelJob2(http, name.constData(), jobId, 0);
    };
    if (cupsStartDocument(http, name.constData(), jobId, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(http, bytes.constData(), size_t(bytes.size()))
            != HTTP_STATUS_CONTINUE
        || cupsFinishDocument(http, name.constData()) != IPP_STATUS_OK) {
        const QString error = lastCupsError();
        cancel();
        return Result::error(
            QStringLiteral("The receipt could not be sent to \"%1\": %2").arg(printer, error));
    }

    // A printer that does not take jobs keeps them pending for ever: wait a bounded time, and
    // cancel rather than let the receipt come out much later.
    while (true) {
        const std::optional<ipp_jstate_t> jobNow = jobState(http, name, jobId);
        // Not knowing is not printed: the cashier must be told to check the receipt.
        if (!jobNow)
            return Result::error(
                QStringLiteral("The print service cannot say whether \"%1\" printed the "
                               "receipt: %2")
                    .arg(printer, lastCupsError()));
        if (jobNow == IPP_JSTATE_COMPLETED)
            return Result::success({});
        if (jobNow == IPP_JSTATE_CANCELED || jobNow == IPP_JSTATE_ABORTED)
            return Result::error(
                QStringLiteral("The printer \"%1\" did not print the receipt").arg(printer));
        if (deadline.hasExpired()) {
            cancel();
            return Result::error(
                QStringLiteral("The printer \"%1\" did not take the receipt within %2 s")
                    .arg(printer)
                    .arg(m_timeout.count() / 1000.0));
        }
        QThread::msleep(50);
    }
}

} // namespace Tillbook

Tillbook::PrinterTransport *tillbook_new_cups_spooler(const QString &documentName, qint64 timeoutMs)
{
    return new Tillbook::CupsSpooler(documentName, std::chrono::milliseconds(timeoutMs));
}
