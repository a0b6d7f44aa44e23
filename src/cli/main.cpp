// tillbook-cli: looks into and repairs the till's files from a terminal or a script. Each
// family of commands lives in its own file and is listed here once.
#include "backup_command.h"
#include "box_command.h"
#include "command.h"
#include "products_command.h"
#include "receipt_command.h"
#include "report_command.h"

#include <QGuiApplication>

#include <memory>

using namespace Tillbook::Cli;

int main(int argc, char *argv[])
{
    // Drawing a receipt preview needs fonts (a GUI application), but never a screen.
    bool drawsPreview = false;
    // Any argument beginning with "--preview", "--preview=FILE" included, selects the GUI
    // application, whichever command that argument belongs to.
    for (int index = 1; index < argc; ++index)
        drawsPreview = drawsPreview || QByteArrayView(argv[index]).startsWith("--preview");
    // The platform is chosen when the application is constructed, so the variable must be set
    // before that. A value already in the environment is kept.
    if (drawsPreview && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both kinds of application are held through the base class, so the rest of main does not
    // depend on which one was made.
    std::unique_ptr<QCoreApplication> application = drawsPreview
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tillbook-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TILLBOOK_VERSION));

    const QList<Command> families = {
        {QStringLiteral("box"), QStringLiteral("Read, check, fill and compact box files."),
         runBoxCommand},
        {QStringLiteral("receipt"),
         QStringLiteral("Build a ticket's receipt; write, print or preview it."),
         runReceiptCommand},
        {QStringLiteral("printers"), QStringLiteral("List the printers of the print service."),
         runPrintersCommand},
        {QStringLiteral("products"), QStringLiteral("Export the products of a box as CSV."),
         runProductsCommand},
        {QStringLiteral("report"),
         QStringLiteral("Sales, purchases, profit and tickets of a period, as JSON or CSV."),
         runReportCommand},
        {QStringLiteral("backup"),
         QStringLiteral("Back up the till's data now, or list the backups."), runBackupCommand},
        {QStringLiteral("restore"), QStringLiteral("Put a backup in place of the till's data."),
         runRestoreCommand},
    };
    QStringList arguments = QCoreApplication::arguments();
    // The first argument becomes the plain application name, so dispatch and the commands show
    // "tillbook-cli" in their messages rather than the executable's path.
    arguments.first() = QCoreApplication::applicationName();
    // A non-empty version gives the top level its --version option.
    return dispatch(arguments, QStringLiteral("Tillbook's command-line companion."), families,
                    QCoreApplication::applicationVersion());
}
