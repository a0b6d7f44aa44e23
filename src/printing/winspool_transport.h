#pragma once

#include "printer_transport.h"

namespace Tillbook {

// The Windows print spooler: printers installed in Windows, raw documents.
class WinspoolTransport final : public PrinterTransport
{
public:
    explicit WinspoolTransport(QString documentName = QStringLiteral("Tillbook receipt"));

    Expected<QStringList> installedPrinters() override;
    Result sendRaw(const QString &printer, const QByteArray &bytes) override;

private:
    QString m_documentName;
};

} // namespace Tillbook
