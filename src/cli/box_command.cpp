/*
 * Runs the "box" command and its four subcommands. dump and verify read the file's bytes directly
 * and pass them through summarizeFrames. That function keeps the latest value of each live key and
 * counts the entries that later frames replaced or deleted, with no lock and no change to the
 * file. put and compact first check that the file name is the one the store would use for the box,
 * then probe the box's lock. put goes through BoxStore with open, putAll and close, and it checks
 * every input line before opening anything. compact opens a BoxFile directly, with a value check,
 * and rewrites it.
 */
#include "box_command.h"

#include "box_value_json.h"
#include "command.h"
#include "console.h"

#include "io/file_lock.h"
#include "store/box_file.h"
#include "store/box_frames.h"
#include "store/box_store.h"
#include "store/box_value.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStandardPaths>

#include <map>

namespace Tillbook::Cli {

namespace {

// A box file given on the command line: its folder and the box name the store would use.
struct BoxPath
{
    QString file;
    QString directory;
    QString name;
};

// The extension is removed only when present: "boxes/tickets.tbox" gives the name "tickets", and a
// file without it keeps its whole name. The folder is made absolute.
BoxPath boxPath(const QString &file)
{
    const QFileInfo info(file);
    QString name = info.fileName();
    if (name.endsWith(BoxFile::frameExtension))
        name.chop(BoxFile::frameExtension.size());
    return {file, info.absolutePath(), name};
}

// Commands that open the box through the store and its lock work on the file the store would
// pick for that name: "<name>.tbox", the name already in lower case.
std::optional<BoxPath> storeBoxPath(const QString &file, const QString &commandName)
{
    // The checks run in order, and only the first problem found is reported. If normalizedName
    // turns "Tickets" into "tickets", then "Tickets.tbox" is refused with a suggestion of
    // "tickets.tbox" rather than being opened under another name.
    const BoxPath path = boxPath(file);
    QString problem;
    if (!QFileInfo(file).fileName().endsWith(BoxFile::frameExtension))
        problem = QStringLiteral("a box file name ends with %1").arg(BoxFile::frameExtension);
    else if (!BoxStore::isValidName(path.name))
        problem = QStringLiteral("\"%1\" cannot name a box").arg(path.name);
    else if (BoxStore::normalizedName(path.name) != path.name)
        problem = QStringLiteral("box names are in lower case (the program would use %1%2)")
                      .arg(BoxStore::normalizedName(path.name), BoxFile::frameExtension);
    if (problem.isEmpty())
        return path;
    printError(QStringLiteral("%1: %2: %3.\n").arg(commandName, file, problem));
    return std::nullopt;
}

// Takes the FILE argument of a box command; prints the help or the problem otherwise.
std::optional<int> parseFileArgument(QCommandLineParser &parser, const QStringList &arguments,
                                     QString *file)
{
    // FILE is added before parsing so that --help lists it. Callers must add their own options
    // before calling. *file is set only when nothing is returned.
    const QString fileArgument = QStringLiteral("FILE");
    parser.addPositionalArgument(fileArgument, QStringLiteral("The box file (<name>.tbox)."));
    if (const auto exitCode = parseCommandLine(parser, arguments))
        return exitCode;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        printError(QStringLiteral("%1: expected one %2, got %3.\nTry \"%1 --help\".\n")
                       .arg(arguments.constFirst(), fileArgument)
                       .arg(positional.size()));
        return ExitCode::usage;
    }
    *file = positional.constFirst();
    return std::nullopt;
}

QString keyLabel(const BoxKey &key)
{
    // Text keys are quoted so they can be told apart from other keys printed through toString.
    return key.isText() ? QStringLiteral("\"%1\"").arg(key.text()) : key.toString();
}

// Reads the whole file without opening it as a box: no lock, no repair, no change.
std::optional<QByteArray> readBoxFile(const QString &file, const QString &commandName)
{
    QFile input(file);
    QString problem;
    QByteArray bytes;
    // A folder is tested for first so that it gets its own message rather than whatever the open
    // or read would report.
    if (QFileInfo(file).isDir()) {
        problem = QStringLiteral("is a folder");
    } else if (!input.open(QIODevice::ReadOnly)) {
        problem = input.errorString();
    } else {
        bytes = input.readAll();
        // Errors during readAll are checked as well, so a partly read file is not taken as the
        // whole box.
        if (input.error() != QFileDevice::NoError)
            problem = input.errorString();
    }
    if (problem.isEmpty())
        return bytes;
    printError(QStringLiteral("%1: cannot read %2: %3.\n").arg(commandName, file, problem));
    return std::nullopt;
}

// Whether a value can be read, whatever its kind: a box file does not say what it holds.
bool isReadableValue(QByteArrayView value)
{
    // No error text is wanted here, only whether reading succeeds. The function is handed to the
    // scanner and to BoxFile as their value check.
    ByteReader reader(value);
    return readBoxValue(reader, nullptr).has_value();
}

// What the frames of a file hold, counted the way the box store counts them on opening: the
// frames opening would keep, and the damaged runs it would drop.
struct FrameSummary
{
    // Holds what the scan found: the frame count, validEnd and the skipped runs.
    BoxFrames::Scan scan;
    qint64 fileSize = 0;
    // Counts the values that a later frame replaced or deleted. Deletion frames themselves are not
    // counted.
    qint64 deletedEntries = 0;
    // The views point into the bytes passed to summarizeFrames, which must outlive this summary.
    std::map<BoxKey, QByteArrayView> live; // the latest value of each live key

    // For a 1000-byte file with validEnd 960, the tail is "40 bytes from offset 960".
    bool hasDamagedTail() const { return scan.validEnd < fileSize; }
    // A box counts as damaged if it has a tail past the last sound frame or any skipped run
    // between frames.
    bool isDamaged() const { return hasDamagedTail() || !scan.skipped.empty(); }
    QString damagedTail() const
    {
        return describe({{scan.validEnd, fileSize - scan.validEnd}}).constFirst();
    }
    // The damaged runs that sound frames follow.
    QStringList damagedBetweenFrames() const { return describe(scan.skipped); }

    static QStringList describe(const std::vector<BoxFrames::Range> &runs)
    {
        QStringList texts;
        for (const BoxFrames::Range &run : runs)
            texts.append(QStringLiteral("%1 bytes from offset %2").arg(run.length).arg(run.offset));
        return texts;
    }
};

// onFrame sees each frame before the live map is updated, and the scanner callback always returns
// true, so the scan is never stopped early.
template<typename OnFrame>
FrameSummary summarizeFrames(QByteArrayView data, OnFrame onFrame)
{
    FrameSummary summary;
    summary.fileSize = data.size();
    summary.scan = BoxFrames::scanRecovering(
        data,
        [&](const BoxFrames::RawFrame &raw) {
            // The raw key bytes are decoded into a BoxKey, so the map orders and compares real
            // keys.
            const BoxFrames::Frame frame {BoxFrames::decodeKey(raw.key), raw.offset, raw.length,
                                          raw.value};
            onFrame(frame);
            if (frame.isDeletion()) {
                // Deleting a key that is not live counts nothing. Putting "a", putting "a" again
                // and then deleting "a" leaves no live keys and 2 deleted entries.
                if (summary.live.erase(frame.key) > 0)
                    ++summary.deletedEntries;
            } else {
                const auto [entry, inserted]
                    = summary.live.insert_or_assign(frame.key, frame.value);
                if (!inserted)
                    ++summary.deletedEntries;
            }
            return true;
        },
        isReadableValue);
    return summary;
}

// Output comes in key order because std::map sorts by BoxKey. An undecodable value is reported and
// skipped, the other keys are still printed, and the exit status becomes failure.
int dumpBox(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints every live key of a box as one JSON object per line, in key "
                       "order:\n{\"key\": K, \"type\": T, \"value\": V}. A summary goes to "
                       "standard error.\nThe file is only read, never locked or repaired."));
    QString file;
    if (const auto exitCode = parseFileArgument(parser, arguments, &file))
        return *exitCode;
    const auto data = readBoxFile(file, arguments.constFirst());
    if (!data)
        return ExitCode::usage;

    // dump needs no per-frame work; only the final live values are decoded.
    const FrameSummary summary = summarizeFrames(*data, [](const BoxFrames::Frame &) {});
    int exitCode = ExitCode::success;
    for (const auto &[key, bytes] : summary.live) {
        ByteReader reader(bytes);
        QString error;
        const auto value = readBoxValue(reader, &error);
        if (!value) {
            printError(QStringLiteral("key %1: %2\n").arg(keyLabel(key), error));
            exitCode = ExitCode::failure;
            continue;
        }
        // QJsonObject keeps its keys sorted, so each line reads key, type, value, whatever the
        // insertion order.
        QJsonObject line = typedBoxValueToJson(*value);
        line.insert(QStringLiteral("key"), boxKeyToJson(key));
        printOut(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact))
                 + QLatin1Char('\n'));
    }
    const QString none = QStringLiteral("none");
    const QStringList between = summary.damagedBetweenFrames();
    // The summary always goes to standard error, so standard output holds only JSON lines.
    printError(QStringLiteral("frames read: %1\nlive keys: %2\ndeleted entries: %3\n"
                              "damaged tail: %4\ndamaged between frames: %5\n")
                   .arg(summary.scan.frameCount)
                   .arg(summary.live.size())
                   .arg(summary.deletedEntries)
                   .arg(summary.hasDamagedTail() ? summary.damagedTail() : none,
                        between.isEmpty() ? none : between.join(QStringLiteral(", "))));
    return exitCode;
}

// The exit status gives priority to undecodable values (1) over damaged bytes (3). Sound (0) is
// reported only when neither is found.
int verifyBox(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks every frame and value of a box without changing it.\n"
                       "Exit status: 0 sound; 1 a value cannot be decoded (the program would "
                       "refuse the box);\n3 damaged bytes (opening would drop them, keeping "
                       "every sound frame); 2 usage\nerror or unreadable file."));
    QString file;
    if (const auto exitCode = parseFileArgument(parser, arguments, &file))
        return *exitCode;
    const auto data = readBoxFile(file, arguments.constFirst());
    if (!data)
        return ExitCode::usage;

    // Every frame is decoded, obsolete ones included: opening the box decodes them all.
    int undecodable = 0;
    // The callback decodes every stored value, including ones that later frames replaced, and
    // counts each failure with its offset.
    const FrameSummary summary = summarizeFrames(*data, [&](const BoxFrames::Frame &frame) {
        if (frame.isDeletion())
            return;
        ByteReader reader(frame.value);
        QString error;
        if (!readBoxValue(reader, &error)) {
            ++undecodable;
            printError(QStringLiteral("key %1 (frame at offset %2): %3\n")
                           .arg(keyLabel(frame.key))
                           .arg(frame.offset)
                           .arg(error));
        }
    });
    for (const QString &run : summary.damagedBetweenFrames())
        printError(QStringLiteral("damaged between frames: %1 would be dropped when the box is "
                                  "next opened\n")
                       .arg(run));
    if (summary.hasDamagedTail())
        printError(QStringLiteral("damaged tail: %1 would be dropped when the box is next "
                                  "opened\n")
                       .arg(summary.damagedTail()));
    // A damaged copy is mentioned only when runs were skipped between frames, not for a damaged
    // tail alone.
    if (!summary.scan.skipped.empty())
        printError(QStringLiteral("opening would first copy the file to %1%2<UTC time>\n")
                       .arg(file, BoxFile::damagedCopyExtension));
    // Undecodable values decide the status before damage does, even when both are present.
    if (undecodable > 0) {
        printError(QStringLiteral("%1: %2 of %3 frames cannot be decoded.\n")
                       .arg(file)
                       .arg(undecodable)
                       .arg(summary.scan.frameCount));
        return ExitCode::failure;
    }
    if (summary.isDamaged())
        return ExitCode::damaged;
    printOut(QStringLiteral("%1: sound (%2 frames, %3 live keys, %4 deleted entries)\n")
                 .arg(file)
                 .arg(summary.scan.frameCount)
                 .arg(summary.live.size())
                 .arg(summary.deletedEntries));
    return ExitCode::success;
}

// True when another program holds the box's lock. Only a probe, for a clear message and exit
// status: the lock is taken for real when the box is opened.
bool isLockedByAnotherProgram(const BoxFile &boxFile)
{
    QFile lock(boxFile.lockPath());
    // With no lock file, or one that cannot be opened, the box is taken as not in use. A
    // successful trial lock is released at once.
    if (!lock.exists() || !lock.open(QIODevice::ReadWrite))
        return false;
    if (!tryLockFile(lock))
        return true;
    unlockFile(lock);
    return false;
}

// Names the lock file so that the user can see which program's lock is meant. Returns the inUse
// status.
int reportInUse(const QString &commandName, const BoxPath &path)
{
    printError(QStringLiteral("%1: the box \"%2\" is in use by another program (%3 is locked); "
                              "close it there first.\n")
                   .arg(commandName, path.name, BoxFile(path.directory, path.name).lockPath()));
    return ExitCode::inUse;
}

// Gives each record kind the id it is stored under. The result is optional so that a record
// without one can be refused.
template<typename Record>
struct RecordKind;

template<>
struct RecordKind<Ticket>
{
    static std::optional<QString> key(const Ticket &ticket) { return ticket.id; }
};

template<>
struct RecordKind<Product>
{
    static std::optional<QString> key(const Product &product) { return product.id; }
};

// Reads every line before anything is written, so a bad line leaves the box as it was.
template<typename Record>
std::optional<QList<std::pair<BoxKey, Record>>> readRecordLines(const QByteArray &input,
                                                                const QString &commandName)
{
    QList<std::pair<BoxKey, Record>> records;
    int badLines = 0;
    const QList<QByteArray> lines = input.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray line = lines.at(index).trimmed();
        if (line.isEmpty())
            continue;
        QString problem;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        std::optional<Record> record;
        // The parser's offset counts from 0, so 1 is added to give a character position that
        // counts from 1.
        if (parseError.error != QJsonParseError::NoError)
            problem = QStringLiteral("not valid JSON (%1 at character %2)")
                          .arg(parseError.errorString())
                          .arg(parseError.offset + 1);
        else if (!document.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            record = Record::fromMap(document.object().toVariantMap(), &problem);
        if (record) {
            const std::optional<QString> key = RecordKind<Record>::key(*record);
            // The id checks run in this order, and a record is kept only if it passes all of them.
            // A line that fails still lets the rest be checked, so every bad line is reported.
            if (!key || key->isEmpty())
                problem = QStringLiteral("a record without an \"id\" cannot be stored");
            else if (!key->isValidUtf16())
                // Such an id is written as other text, where it could meet another record's.
                problem = QStringLiteral("the \"id\" is not valid text (a lone surrogate)");
            else if (key->toUtf8().size() > BoxFrames::maximumTextKeyBytes)
                problem = QStringLiteral("the \"id\" is longer than %1 bytes")
                              .arg(BoxFrames::maximumTextKeyBytes);
            else
                records.append({BoxKey(*key), std::move(*record)});
        }
        if (!problem.isEmpty()) {
            printError(
                QStringLiteral("%1: line %2: %3\n").arg(commandName).arg(index + 1).arg(problem));
            ++badLines;
        }
    }
    // A single bad line discards all the parsed records.
    if (badLines > 0) {
        printError(QStringLiteral("%1: nothing was stored: %2 bad line(s).\n")
                       .arg(commandName)
                       .arg(badLines));
        return std::nullopt;
    }
    return records;
}

template<typename Record>
int storeRecords(const BoxPath &path, const QString &commandName, const QByteArray &input)
{
    // The input is parsed before the lock is probed or the box opened, so bad input never touches
    // the box.
    auto records = readRecordLines<Record>(input, commandName);
    if (!records)
        return ExitCode::failure;
    // The count is taken here because the records are moved into putAll below.
    const qsizetype count = records->size();
    // With no records, nothing is opened, so no empty box is created.
    if (count == 0) {
        printOut(QStringLiteral("No records to store.\n"));
        return ExitCode::success;
    }
    if (isLockedByAnotherProgram(BoxFile(path.directory, path.name)))
        return reportInUse(commandName, path);

    BoxStore store(path.directory);
    auto opening = store.openBox<Record>(path.name);
    // The open is a coroutine task. waitFor blocks this command until it ends.
    const Result opened = QCoro::waitFor(opening);
    if (!opened.isSuccess()) {
        printError(QStringLiteral("%1: %2\n").arg(commandName, opened.message));
        return ExitCode::failure;
    }
    // A message that comes with a successful open is shown, but storing goes on.
    if (!opened.message.isEmpty())
        printError(opened.message + QLatin1Char('\n'));
    // One putAll: one frame buffer, one write, one sync.
    auto storing = store.box<Record>(path.name)->putAll(std::move(*records));
    const Result stored = QCoro::waitFor(storing);
    // The box is closed whether or not storing succeeded, and only then is a store failure
    // reported.
    auto closing = store.closeBox(path.name);
    QCoro::waitFor(closing);
    if (!stored.isSuccess()) {
        printError(QStringLiteral("%1: %2\n").arg(commandName, stored.message));
        return ExitCode::failure;
    }
    printOut(QStringLiteral("Stored %1 record(s) in %2.\n").arg(count).arg(path.file));
    return ExitCode::success;
}

int putRecords(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stores records read from standard input, one JSON map form per line "
                       "(blank lines\nare skipped), each under its \"id\", creating the box "
                       "when missing. Every line is\nchecked first: if any is bad, nothing is "
                       "written (exit status 1).\nExit status 4: the box is open in another "
                       "program."));
    // --type has no default. Left out, its value is empty and fails the check below.
    const QCommandLineOption typeOption(QStringLiteral("type"),
                                        QStringLiteral("The record kind: ticket or product."),
                                        QStringLiteral("kind"));
    parser.addOption(typeOption);
    QString file;
    if (const auto exitCode = parseFileArgument(parser, arguments, &file))
        return *exitCode;
    const QString &commandName = arguments.constFirst();
    const QString kind = parser.value(typeOption);
    if (kind != QLatin1StringView("ticket") && kind != QLatin1StringView("product")) {
        printError(QStringLiteral("%1: --type must be ticket or product.\n").arg(commandName));
        return ExitCode::usage;
    }
    // The name is checked before standard input is read, so a wrong file fails without waiting for
    // input.
    const auto path = storeBoxPath(file, commandName);
    if (!path)
        return ExitCode::usage;
    QString error;
    const auto input = readStandardInput(&error);
    if (!input) {
        printError(QStringLiteral("%1: %2\n").arg(commandName, error));
        return ExitCode::usage;
    }
    // Any kind other than ticket has already been refused, so what reaches here is product.
    if (kind == QLatin1StringView("ticket"))
        return storeRecords<Ticket>(*path, commandName, *input);
    return storeRecords<Product>(*path, commandName, *input);
}

int compactBox(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens a box (dropping damaged bytes, as the program does) and "
                       "rewrites it\nwith only its live frames. Refuses a box holding a value "
                       "that cannot be decoded\n(exit status 1) and a box open in another "
                       "program (exit status 4)."));
    QString file;
    if (const auto exitCode = parseFileArgument(parser, arguments, &file))
        return *exitCode;
    const QString &commandName = arguments.constFirst();
    const auto path = storeBoxPath(file, commandName);
    if (!path)
        return ExitCode::usage;
    // BoxFile is used directly rather than through BoxStore, which gives access to the open
    // report, compact and the entry counts.
    BoxFile boxFile(path->directory, path->name);
    boxFile.setValueCheck(isReadableValue);
    // Opening would otherwise create an empty box; a leftover compaction file is a box whose
    // last compaction was cut short, which opening completes.
    const bool hasFrameFile = QFileInfo(boxFile.framePath()).isFile();
    if (!hasFrameFile && !QFileInfo(boxFile.compactionPath()).isFile()) {
        printError(QStringLiteral("%1: cannot read %2: no such file.\n").arg(commandName, file));
        return ExitCode::usage;
    }
    if (isLockedByAnotherProgram(boxFile))
        return reportInUse(commandName, *path);

    // The size before is that of whichever file is present, preferring the frame file.
    const qint64 sizeBefore
        = QFileInfo(hasFrameFile ? boxFile.framePath() : boxFile.compactionPath()).size();
    QString error;
    // The check rejects a frame whose value cannot be decoded and adds its key to the error, which
    // makes the open fail. Deletion frames carry no value and always pass.
    const bool opened = boxFile.open(
        [](const BoxFrames::Frame &frame, QString *frameError) {
            if (frame.isDeletion())
                return true;
            ByteReader reader(frame.value);
            if (readBoxValue(reader, frameError))
                return true;
            *frameError = QStringLiteral("key %1: %2").arg(keyLabel(frame.key), *frameError);
            return false;
        },
        &error);
    if (!opened) {
        printError(QStringLiteral("%1: %2\n").arg(commandName, error));
        return ExitCode::failure;
    }
    const BoxFile::OpenReport &report = boxFile.openReport();
    if (report.restoredCompaction)
        printError(QStringLiteral("Completed an interrupted compaction.\n"));
    if (!report.dropped.empty())
        printError(report.describeDamage(path->name) + QLatin1Char('\n'));
    // Taken before compacting, because compact drops these entries and the count would then be
    // lost.
    const qint64 obsolete = boxFile.deletedEntries();
    if (!boxFile.compact(&error)) {
        printError(QStringLiteral("%1: %2\n").arg(commandName, error));
        return ExitCode::failure;
    }
    printOut(QStringLiteral("Compacted %1: %2 bytes before, %3 bytes after (%4 live keys, %5 "
                            "deleted entries dropped).\n")
                 .arg(file)
                 .arg(sizeBefore)
                 .arg(boxFile.fileSize())
                 .arg(boxFile.liveEntries())
                 .arg(obsolete));
    return ExitCode::success;
}

// Where the till keeps its boxes: its own data folder, not this program's.
QString tillBoxesFolder()
{
    // This uses the same application-name swap as the backup command, for the help text only.
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("tillbook"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(ownName);
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("boxes")));
}

} // namespace

// dispatch picks the subcommand by name. The folder shown in the help is worked out each time the
// command runs.
int runBoxCommand(const QStringList &arguments)
{
    const QList<Command> commands = {
        {QStringLiteral("dump"), QStringLiteral("Print every live key and value as JSON lines."),
         dumpBox},
        {QStringLiteral("verify"), QStringLiteral("Check every frame and value; change nothing."),
         verifyBox},
        {QStringLiteral("put"),
         QStringLiteral("Store tickets or products read as JSON lines from standard input."),
         putRecords},
        {QStringLiteral("compact"), QStringLiteral("Rewrite a box with only its live frames."),
         compactBox},
    };
    return dispatch(arguments,
                    QStringLiteral("Reads, checks, fills and compacts box files.\nThe till keeps "
                                   "them in \"boxes\" in its data folder, beside cloud.db:\n%1")
                        .arg(tillBoxesFolder()),
                    commands);
}

} // namespace Tillbook::Cli
