#pragma once

#include "command.h"
#include "console.h"

#include "store/box_frames.h"
#include "store/box_value.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <variant>

namespace Tillbook::Cli {

// A problem that ends the command, with the exit status it ends with.
struct Failure
{
    int exitCode;
    QString message;
};

template<typename T>
using Outcome = std::variant<T, Failure>;

std::optional<QByteArray> readFile(const QString &path, QString *error);

// Prints the bytes, or writes them atomically to `filePath` when one is given; the failure to
// end with, if any.
std::optional<Failure> printOrWrite(const QByteArray &bytes, const QString &filePath);

// The live records of a box file, read as `box dump` reads it: no lock, no repair, no change.
// A damaged tail is left out, as opening the box would cut it off. `recordName` ("ticket")
// names the kind in the message about a value that is not one.
template<typename Record>
Outcome<QList<Record>> readBoxRecords(const QString &path, const QString &recordName)
{
    QString error;
    const auto bytes = readFile(path, &error);
    if (!bytes)
        return Failure {ExitCode::usage, error};
    std::map<BoxKey, QByteArrayView> live;
    const BoxFrames::Scan scan = BoxFrames::scan(*bytes, [&live](const BoxFrames::Frame &frame) {
        if (frame.isDeletion())
            live.erase(frame.key);
        else
            live.insert_or_assign(frame.key, frame.value);
        return true;
    });
    if (scan.validEnd < bytes->size())
        printError(QStringLiteral("%1: damaged tail of %2 bytes from offset %3 left out\n")
                       .arg(path, QString::number(bytes->size() - scan.validEnd),
                            QString::number(scan.validEnd)));
    QList<Record> records;
    records.reserve(qsizetype(live.size()));
    for (const auto &[key, value] : live) {
        ByteReader reader(value);
        QString reason;
        auto record = BoxCodec<Record>::read(reader, &reason);
        if (!record)
            return Failure {ExitCode::failure,
                            QStringLiteral("%1: key %2 is not a %3: %4")
                                .arg(path, key.toString(), recordName, reason)};
        records.append(std::move(*record));
    }
    return records;
}

} // namespace Tillbook::Cli
