/*
 * Runs the "backup" and "restore" commands. The backup command finds the till's data folder,
 * preferences file and boxes folder through TillOptions, reads the backup folder from the
 * preferences, and then either lists the archives there or writes a new archive, either a dated
 * one or the file that --to names. The restore command takes one archive and turns the status that
 * Backup::restore reports into a message and an exit code. In both commands TillOptions must be
 * built on the parser before parseCommandLine runs, so that the parser accepts --data and
 * --preferences; sources() is called only after parsing.
 */
#include "backup_command.h"

#include "command.h"
#include "console.h"

#include "backup_archive.h"
#include "prefs/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace Tillbook::Cli {

namespace {

// Its constructor adds both options to the parser, so it must be built before parsing. sources()
// reads the parsed values afterwards.
struct TillOptions
{
    QCommandLineOption data {QStringLiteral("data"),
                             QStringLiteral("The till's data folder (cloud.db, pictures, boxes)."),
                             QStringLiteral("FOLDER")};
    QCommandLineOption preferences {QStringLiteral("preferences"),
                                    QStringLiteral("The till's preferences file."),
                                    QStringLiteral("FILE")};

    explicit TillOptions(QCommandLineParser &parser)
    {
        parser.addOption(data);
        parser.addOption(preferences);
    }

    // The folders the till itself uses unless the options name others.
    BackupSources sources(const QCommandLineParser &parser) const
    {
        // The till's standard places are named after the program, not after this tool.
        const QString tool = QCoreApplication::applicationName();
        // AppDataLocation is derived from the application name, so the name is swapped here to get
        // the till's folders. Both defaults are taken while the swap is in place, and the tool's
        // own name comes back before anything else runs.
        QCoreApplication::setApplicationName(QStringLiteral("tillbook"));
        BackupSources sources;
        sources.dataFolder = parser.isSet(data)
            ? parser.value(data)
            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        sources.preferencesFile = parser.isSet(preferences) ? parser.value(preferences)
                                                            : PreferencesStore::defaultFilePath();
        QCoreApplication::setApplicationName(tool);
        // The boxes always follow the data folder, so --data moves them too: "--data /srv/till"
        // gives "/srv/till/boxes".
        sources.boxesFolder = QDir(sources.dataFolder).filePath(QStringLiteral("boxes"));
        return sources;
    }
};

// The folder the preferences name for backups, or the default one. The file is only read:
// a tool making a backup must not move a damaged preferences file aside as the till does.
QString backupFolder(const BackupSources &sources)
{
    // A missing or unreadable file gives an empty object, and so does JSON that is not an object.
    // In those cases an empty string reaches chosenFolder as the folder preference.
    QFile file(sources.preferencesFile);
    const QJsonObject preferences = file.open(QIODevice::ReadOnly)
        ? QJsonDocument::fromJson(file.readAll()).object()
        : QJsonObject();
    return Backup::chosenFolder(sources, preferences.value(Backup::folderPreference).toString());
}

// Returns nothing when at most `allowed` positional arguments were given. Otherwise it reports the
// last one. For "backup list extra" with allowed 1, the size is 2, so "extra" is named and the
// status is usage.
std::optional<int> expectNoArgument(const QCommandLineParser &parser, const QString &command,
                                    qsizetype allowed)
{
    if (parser.positionalArguments().size() <= allowed)
        return std::nullopt;
    printError(QStringLiteral("%1: unexpected argument \"%2\".\nTry \"%1 --help\".\n")
                   .arg(command, parser.positionalArguments().constLast()));
    return ExitCode::usage;
}

} // namespace

int runBackupCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a backup of the till's data now (the database, the pictures, every box and the "
        "preferences), or lists the backups made with \"list\"."));
    parser.addPositionalArgument(QStringLiteral("list"),
                                 QStringLiteral("List the backups of the backup folder."),
                                 QStringLiteral("[list]"));
    const TillOptions till(parser);
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("Write the backup to FILE instead of a dated file "
                                               "in the backup folder."),
                                QStringLiteral("FILE"));
    parser.addOption(to);
    // A value from parseCommandLine ends the command with that status, and nothing has been read
    // or written by then.
    if (const auto exitCode = parseCommandLine(parser, arguments))
        return exitCode.value();
    // The first argument is the command's own name. Every message starts with it.
    const QString &command = arguments.constFirst();
    const QStringList positional = parser.positionalArguments();
    // Only "list" in the first position selects listing; any other word is rejected below because
    // none is then allowed. For example, "backup lst" gives allowed 0 with one positional
    // argument, so "lst" is reported as unexpected.
    const bool listing = !positional.isEmpty() && positional.constFirst() == u"list";
    if (const auto exitCode = expectNoArgument(parser, command, listing ? 1 : 0))
        return exitCode.value();

    const BackupSources sources = till.sources(parser);
    // The folder is resolved even when --to is set, because both listing and the default archive
    // path need it.
    const QString folder = backupFolder(sources);
    if (listing) {
        // One line for each archive, tab-separated: the ISO time, the size and the native path.
        for (const Backup::Listed &backup : Backup::list(folder)) {
            printOut(QStringLiteral("%1\t%2\t%3\n")
                         .arg(backup.time.toString(Qt::ISODate))
                         .arg(backup.size)
                         .arg(QDir::toNativeSeparators(backup.path)));
        }
        return ExitCode::success;
    }
    // One UTC instant serves both as the archive's name and as the time passed to make, so the two
    // agree.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString path
        = parser.isSet(to) ? parser.value(to) : QDir(folder).filePath(Backup::archiveName(now));
    const auto made = Backup::make(sources, path, now, QCoreApplication::applicationVersion());
    if (!made) {
        printError(QStringLiteral("%1: %2\n").arg(command, made.error()));
        return ExitCode::failure;
    }
    // On success the only output is the archive's path.
    printOut(QDir::toNativeSeparators(path) + u'\n');
    return ExitCode::success;
}

int runRestoreCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Puts a backup in place of the till's data, after checking every entry of it. The "
        "data it replaces is moved to before-restore-<time> in the data folder."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The backup archive."));
    const TillOptions till(parser);
    if (const auto exitCode = parseCommandLine(parser, arguments))
        return exitCode.value();
    const QString &command = arguments.constFirst();
    // Exactly one FILE is required: none, or two or more, is a usage error.
    if (parser.positionalArguments().size() != 1) {
        printError(QStringLiteral("%1: expected one FILE.\nTry \"%1 --help\".\n").arg(command));
        return ExitCode::usage;
    }
    // The current UTC time is passed so the replaced data can be moved to before-restore-<time>.
    const Backup::Restored restored
        = Backup::restore(till.sources(parser), parser.positionalArguments().constFirst(),
                          QDateTime::currentDateTimeUtc());
    using Status = Backup::Restored::Status;
    // Restored maps to success, InUse to inUse and Refused to damaged. Failed leaves the switch
    // and ends with the plain message and failure, as any other status would.
    switch (restored.status) {
    case Status::Restored:
        printOut(restored.message + u'\n');
        return ExitCode::success;
    case Status::InUse:
        printError(QStringLiteral("%1: refused: %2\n").arg(command, restored.message));
        return ExitCode::inUse;
    case Status::Refused:
        printError(QStringLiteral("%1: damaged backup, nothing changed: %2\n")
                       .arg(command, restored.message));
        return ExitCode::damaged;
    case Status::Failed:
        break;
    }
    printError(QStringLiteral("%1: %2\n").arg(command, restored.message));
    return ExitCode::failure;
}

} // namespace Tillbook::Cli
