/*
 * Adapts the Qt-free winspool functions to PrinterTransport. It converts names to wide strings and
 * bytes to a std::string, and turns a non-empty error text into a failure.
 */
#include "winspool_transport.h"

#include "winspool_raw.h"

namespace Tillbook {

WinspoolTransport::WinspoolTransport(QString documentName)
    : m_documentName(std::move(documentName))
{ }

Expected<QStringList> WinspoolTransport::installedPrinters()
{
    std::string error;
    const std::vector<std::wstring> printers = Winspool::listPrinters(&error);
    // A non-empty error text marks failure, not an empty list: a machine with no printers gives
    // success with an empty list.
    if (!error.empty())
        return Expected<QStringList>::failure(QString::fromStdString(error));
    QStringList names;
    for (const std::wstring &printer : printers)
        names.append(QString::fromStdWString(printer));
    return names;
}

Result WinspoolTransport::sendRaw(const QString &printer, const QByteArray &bytes)
{
    std::string error;
    // toStdString copies the bytes by size, so zero bytes inside the receipt are kept.
    if (!Winspool::sendRaw(printer.toStdWString(), bytes.toStdString(),
                           m_documentName.toStdWString(), &error))
        return Result::error(QStringLiteral("The receipt could not be sent to \"%1\": %2")
                                 .arg(printer, QString::fromStdString(error)));
    return Result::success({});
}

} // namespace Tillbook
