#include "receipt_command.h"

#include "command.h"
#include "console.h"
#include "receipt/receipt_builder.h"
#include "receipt/receipt_preview.h"
#include "records/iso8601.h"
#include "tcp_transport.h"

#ifdef Q_OS_WIN
#include "winspool_transport.h"
#else
#include "cups_transport.h"
#endif

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>

namespace Tillbook::Cli {

namespace {

const QString networkScheme = QStringLiteral("tcp://");

// Makes a new transport on each call: the Windows spooler on Windows, CUPS elsewhere.
std::unique_ptr<PrinterTransport> systemSpooler()
{
#ifdef Q_OS_WIN
    return std::make_unique<WinspoolTransport>();
#else
    return std::make_unique<CupsTransport>();
#endif
}

// error must point to a string; it is written only on failure.
std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<Ticket> readTicket(const QString &path, QString *error)
{
    const auto bytes = readFile(path, error);
    if (!bytes)
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    // Anything but a JSON object, an array included, is refused before a map is built.
    if (!document.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return std::nullopt;
    }
    QVariantMap map = document.object().toVariantMap();
    // The receipt does not show when the ticket last changed: a file may leave it out.
    if (!map.contains(QStringLiteral("updatedAt")))
        map.insert(QStringLiteral("updatedAt"), QDateTime::currentDateTimeUtc());
    QString reason;
    // fromMap explains a refusal in reason, which is reported after the file's path.
    auto ticket = Ticket::fromMap(map, &reason);
    if (!ticket)
        *error = QStringLiteral("%1: %2").arg(path, reason);
    return ticket;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    // Truncate drops the tail of a longer old file, and a short write counts as a failure just
    // like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int runReceiptCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds the receipt of a ticket as the till prints it (ESC/POS bytes).\n"
                       "The bytes go to --out, or to standard output when neither --print nor "
                       "--preview is given."));
    const QCommandLineOption ticketOption(QStringLiteral("ticket"),
                                          QStringLiteral("The ticket, in its JSON map form."),
                                          QStringLiteral("TICKET.json"));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral(
            "Paper settings in their JSON form (default: the first-run settings, 80 mm)."),
        QStringLiteral("SETTINGS.json"));
    const QCommandLineOption currencyOption(
        QStringLiteral("currency"), QStringLiteral("The project's currency (default DOLAR)."),
        QStringLiteral("NAME"), QStringLiteral("DOLAR"));
    const QCommandLineOption signatureOption(
        QStringLiteral("signature"),
        QStringLiteral("An image printed instead of the built-in signature."),
        QStringLiteral("IMAGE"));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Writes the bytes to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption printOption(
        QStringLiteral("print"),
        QStringLiteral("Sends the bytes to an installed printer, or to tcp://HOST[:PORT]."),
        QStringLiteral("PRINTER"));
    const QCommandLineOption previewOption(QStringLiteral("preview"),
                                           QStringLiteral("Draws the receipt into a PNG file."),
                                           QStringLiteral("FILE.png"));
    parser.addOptions({ticketOption, settingsOption, currencyOption, signatureOption, outOption,
                       printOption, previewOption});
    if (const auto exit = parseCommandLine(parser, arguments))
        return *exit;
    const QString &name = arguments.constFirst();
    auto fail = [&name](int code, const QString &message) {
        printError(QStringLiteral("%1: %2\n").arg(name, message));
        return code;
    };
    // Missing or unreadable inputs are usage errors, while content that fails to parse or build is
    // a failure. An unreadable ticket file is also a failure, because readTicket reports every
    // error the same way.
    if (!parser.isSet(ticketOption))
        return fail(ExitCode::usage, QStringLiteral("--ticket is required"));

    QString error;
    const auto ticket = readTicket(parser.value(ticketOption), &error);
    if (!ticket)
        return fail(ExitCode::failure, error);
    // This stays at its default unless --settings is given; the option's help calls the default
    // the first-run settings.
    TicketPaperSetting settings;
    if (parser.isSet(settingsOption)) {
        const auto text = readFile(parser.value(settingsOption), &error);
        if (!text)
            return fail(ExitCode::usage, error);
        const auto read = TicketPaperSetting::fromJson(QString::fromUtf8(*text));
        if (!read)
            return fail(ExitCode::failure, read.error());
        settings = *read;
    }
    // An unknown currency name is a usage error whose message lists every accepted name.
    const auto currency = enumFromName<ProjectCurrency>(parser.value(currencyOption));
    if (!currency)
        return fail(
            ExitCode::usage,
            QStringLiteral("\"%1\" is not a currency (one of %2)")
                .arg(parser.value(currencyOption), enumNames<ProjectCurrency>().join(u", ")));
    // Without --signature the built-in image is used. A given file that cannot be read is a usage
    // error.
    const auto signature = parser.isSet(signatureOption)
        ? readFile(parser.value(signatureOption), &error)
        : std::optional<QByteArray>(loadSignatureImageFile().value());
    if (!signature)
        return fail(ExitCode::usage, error);

    const auto bytes = buildTicketBytes(*ticket, settings, *currency, *signature);
    if (!bytes)
        return fail(ExitCode::failure, bytes.error());

    // --out, --print and --preview combine freely. Standard output gets the bytes only when none
    // of the three is given.
    if (parser.isSet(outOption)) {
        if (!writeFile(parser.value(outOption), *bytes, &error))
            return fail(ExitCode::failure, error);
    } else if (!parser.isSet(printOption) && !parser.isSet(previewOption)) {
        // The bytes are binary, so they are written raw, not through printOut, which would encode
        // a QString as text. They are flushed at once.
        std::fwrite(bytes->constData(), 1, size_t(bytes->size()), stdout);
        std::fflush(stdout);
    }
    if (parser.isSet(previewOption)) {
        // The preview draws the very bytes built above, at the paper size from the settings.
        const auto image = renderReceipt(*bytes, settings.ticketSize);
        if (!image)
            return fail(ExitCode::failure, image.error());
        if (!image->save(parser.value(previewOption), "PNG"))
            return fail(ExitCode::failure,
                        QStringLiteral("cannot write %1").arg(parser.value(previewOption)));
    }
    if (parser.isSet(printOption)) {
        const QString printer = parser.value(printOption);
        Result sent;
        // sendRaw's Result carries the message printed when sending fails.
        if (printer.startsWith(networkScheme)) {
            TcpTransport network;
            sent = network.sendRaw(printer.mid(networkScheme.size()), *bytes);
        } else {
            sent = systemSpooler()->sendRaw(printer, *bytes);
        }
        if (!sent.isSuccess())
            return fail(ExitCode::failure, sent.message);
    }
    return ExitCode::success;
}

int runPrintersCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists the printers of the system's print service, one per line."));
    if (const auto exit = parseCommandLine(parser, arguments))
        return *exit;
    // Prints one printer name per line. An error from the print service ends with the failure
    // status.
    const auto printers = systemSpooler()->installedPrinters();
    if (!printers) {
        printError(QStringLiteral("%1: %2\n").arg(arguments.constFirst(), printers.error()));
        return ExitCode::failure;
    }
    for (const QString &printer : *printers)
        printOut(printer + QLatin1Char('\n'));
    return ExitCode::success;
}

} // namespace Tillbook::Cli
