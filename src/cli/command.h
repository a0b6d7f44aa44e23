#pragma once

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Tillbook::Cli {

// Exit statuses shared by every command, so that scripts can tell the failures apart.
namespace ExitCode {
constexpr int success = 0;
constexpr int failure = 1; // bad content: an undecodable record, a bad input line, a failed write
constexpr int usage = 2; // wrong arguments, or a file that cannot be read
constexpr int damaged = 3; // opening the box would drop damaged bytes
constexpr int inUse = 4; // another program holds the box's lock
} // namespace ExitCode

// One named command. `run` receives its arguments with the command's full name first
// ("tillbook-cli box dump"), which its own parser shows in its usage line.
struct Command
{
    QString name;
    QString summary;
    std::function<int(const QStringList &arguments)> run;
};

// Reads "<name> [--help] <command> [arguments...]" and runs the chosen command. Everything
// after the command's name belongs to the command, so each level parses only its own options.
// A `version` adds --version.
int dispatch(const QStringList &arguments, const QString &description,
             const QList<Command> &commands, const QString &version = {});

// Parses the arguments of a command that runs on its own (no sub-commands). Prints the help
// or the parsing error itself; returns the exit status to end with, or nothing to go on.
std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &arguments);

// Adds -h/--help (without Qt's --help-all, which only QCommandLineParser::process handles).
QCommandLineOption addHelpOption(QCommandLineParser &parser);

// The parser's help, its usage line naming the command as typed ("tillbook-cli box dump")
// rather than the executable's path.
QString helpText(const QCommandLineParser &parser, const QString &commandName);

} // namespace Tillbook::Cli
