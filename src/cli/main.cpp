// tillbook-cli: looks into and repairs the till's files from a terminal or a script. Each
// family of commands lives in its own file and is listed here once.
#include "box_command.h"
#include "command.h"

#include <QCoreApplication>

using namespace Tillbook::Cli;

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tillbook-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TILLBOOK_VERSION));

    const QList<Command> families = {
        {QStringLiteral("box"), QStringLiteral("Read, check, fill and compact box files."),
         runBoxCommand},
    };
    QStringList arguments = QCoreApplication::arguments();
    arguments.first() = QCoreApplication::applicationName();
    return dispatch(arguments, QStringLiteral("Tillbook's command-line companion."), families,
                    QCoreApplication::applicationVersion());
}
