/*
 * Parses the top level of a command line and hands each command its own arguments. dispatch builds
 * the command list shown in help, parses only what comes before the command's name, and calls the
 * matching Command::run with the rest. Standalone commands use parseCommandLine instead. Both use
 * addHelpOption and helpText, and both expect the first argument to be the name shown in messages.
 */
#include "command.h"

#include "console.h"

#include <QCoreApplication>

namespace Tillbook::Cli {

QString helpText(const QCommandLineParser &parser, const QString &commandName)
{
    // Qt's help starts with "Usage: " and the first process argument, usually the executable's
    // path. With commandName "tillbook-cli box", that path is replaced, giving "Usage:
    // tillbook-cli box [options]...". Text that does not start this way is returned unchanged.
    QString text = parser.helpText();
    const QStringList arguments = QCoreApplication::arguments();
    const QString usage = QStringLiteral("Usage: ");
    if (!arguments.isEmpty() && text.startsWith(usage + arguments.constFirst()))
        text.replace(usage.size(), arguments.constFirst().size(), commandName);
    return text;
}

QCommandLineOption addHelpOption(QCommandLineParser &parser)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    return help;
}

std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &arguments)
{
    // The caller must add its own options before calling, since parsing happens here.
    const QCommandLineOption help = addHelpOption(parser);
    if (!parser.parse(arguments)) {
        printError(QStringLiteral("%1: %2\nTry \"%1 --help\".\n")
                       .arg(arguments.constFirst(), parser.errorText()));
        return ExitCode::usage;
    }
    if (parser.isSet(help)) {
        printOut(helpText(parser, arguments.constFirst()));
        return ExitCode::success;
    }
    return std::nullopt;
}

int dispatch(const QStringList &arguments, const QString &description,
             const QList<Command> &commands, const QString &version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    // Without this mode, an option placed after the command's name, such as the sub-command's
    // --help, would be taken by this level. With it, everything from the command on stays
    // positional.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("One of the commands below."),
                                 QStringLiteral("<command> [arguments...]"));
    const QCommandLineOption help = addHelpOption(parser);
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Displays version information."));
    if (!version.isEmpty())
        parser.addOption(versionOption);
    const QString &name = arguments.constFirst();

    QString commandList = QStringLiteral("\nCommands:\n");
    qsizetype width = 0;
    // Names are padded to the longest one so the summaries line up: beside "products", "box" gets
    // five trailing spaces.
    for (const Command &command : commands)
        width = std::max(width, command.name.size());
    for (const Command &command : commands) {
        const QString paddedName = command.name.leftJustified(width);
        commandList += QStringLiteral("  %1  %2\n").arg(paddedName, command.summary);
    }
    commandList += QStringLiteral("\n\"%1 <command> --help\" describes a command.\n").arg(name);

    if (!parser.parse(arguments)) {
        printError(QStringLiteral("%1: %2\nTry \"%1 --help\".\n").arg(name, parser.errorText()));
        return ExitCode::usage;
    }
    if (parser.isSet(help)) {
        printOut(helpText(parser, name) + commandList);
        return ExitCode::success;
    }
    if (!version.isEmpty() && parser.isSet(versionOption)) {
        printOut(QStringLiteral("%1 %2\n").arg(name, version));
        return ExitCode::success;
    }
    const QStringList positional = parser.positionalArguments();
    // Giving no command prints the help to standard error with the usage status, whereas --help
    // prints it to standard output with success.
    if (positional.isEmpty()) {
        printError(helpText(parser, name) + commandList);
        return ExitCode::usage;
    }
    // The first command whose name matches runs, and its argument list starts with the combined
    // name, such as "tillbook-cli box".
    for (const Command &command : commands) {
        if (command.name == positional.constFirst()) {
            QStringList rest = positional.mid(1);
            rest.prepend(name + QLatin1Char(' ') + command.name);
            return command.run(rest);
        }
    }
    printError(QStringLiteral("%1: unknown command \"%2\".\nTry \"%1 --help\".\n")
                   .arg(name, positional.constFirst()));
    return ExitCode::usage;
}

} // namespace Tillbook::Cli
