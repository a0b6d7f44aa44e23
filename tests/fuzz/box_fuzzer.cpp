// Takes any bytes as the content of a box file. Every input is read in memory, frame by frame,
// through the value readers, twice: as it is, and with every frame's checksum made right, so
// that mutated values reach the readers instead of stopping at the checksum; reading goes on
// past damage that sound frames follow, as opening does. One input in eight (in one of those
// two forms) and one in sixteen with its first frame damaged are also written to a real frame
// file and opened, compacted and opened again the way the store does it. Besides the crashes,
// hangs and leaks the sanitizers catch, it stops on broken promises: a value read back from its
// own encoding must encode the same again; opening a box with damage in its middle keeps an
// exact copy of the file and leaves a file that reads whole with every frame it kept; and
// compacting a box must not change what it holds.
#include "store/box_file.h"
#include "store/box_frames.h"
#include "store/box_value.h"
#include "store/crc32.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

using namespace Tillbook;

namespace {

[[noreturn]] void brokenPromise(const char *what)
{
    std::fprintf(stderr, "box_fuzzer: %s\n", what);
    std::abort();
}

template<typename Value, typename Read, typename Write>
void checkReencoding(QByteArrayView bytes, Read read, Write write)
{
    ByteReader reader(bytes);
    QString error;
    const std::optional<Value> value = read(reader, &error);
    if (!value)
        return;
    QByteArray once;
    ByteWriter onceWriter(once);
    write(onceWriter, *value);
    ByteReader again(once);
    const std::optional<Value> reread = read(again, &error);
    if (!reread || !again.atEnd())
        brokenPromise("a value written by the box cannot be read back");
    QByteArray twice;
    ByteWriter twiceWriter(twice);
    write(twiceWriter, *reread);
    if (once != twice)
        brokenPromise("a value changes when it is read back and written again");
}

QByteArray withChecksumsMadeRight(QByteArrayView bytes)
{
    QByteArray fixed = bytes.toByteArray();
    qsizetype offset = 0;
    while (fixed.size() - offset >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(fixed.constData() + offset);
        if (length < BoxFrames::minimumLength || length > quint64(fixed.size() - offset))
            break;
        qToLittleEndian(crc32(fixed.constData() + offset, length - 4),
                        fixed.data() + offset + length - 4);
        offset += length;
    }
    return fixed;
}

// Damages the first frame's value (or its length, when it has none), so that the frames after
// it are what opening must keep.
QByteArray withFirstFrameDamaged(QByteArrayView bytes)
{
    QByteArray damaged = bytes.toByteArray();
    if (damaged.size() >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(damaged.constData());
        const qsizetype at = length > 9 && length <= quint64(damaged.size()) ? length - 5 : 0;
        damaged[at] = char(damaged[at] ^ 0x20);
    }
    return damaged;
}

bool isTicket(QByteArrayView value)
{
    ByteReader reader(value);
    return BoxCodec<Ticket>::read(reader).has_value();
}

void readInMemory(QByteArrayView bytes)
{
    BoxFrames::scanRecovering(
        bytes,
        [](const BoxFrames::RawFrame &frame) {
            if (frame.isDeletion())
                return true;
            checkReencoding<BoxValue>(frame.value, readBoxValue, writeBoxValue);
            checkReencoding<Ticket>(frame.value, BoxCodec<Ticket>::read, BoxCodec<Ticket>::write);
            checkReencoding<Product>(frame.value, BoxCodec<Product>::read,
                                     BoxCodec<Product>::write);
            return true;
        },
        isTicket);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A box opened with damage in its middle: the copy must be the file as it was, and the file
// left must be every kept frame, whole, with nothing damaged.
void checkDamageDropped(const BoxFile &file, QByteArrayView original)
{
    const BoxFile::OpenReport &report = file.openReport();
    if (report.damagedCopy.isEmpty())
        return;
    if (readFile(report.damagedCopy) != original)
        brokenPromise("the copy of a damaged box is not the file as it was");
    if (!QFile::remove(report.damagedCopy))
        brokenPromise("the copy of a damaged box cannot be removed");
    const QByteArray kept = readFile(file.framePath());
    const BoxFrames::Scan scan
        = BoxFrames::scan(kept, [](const BoxFrames::Frame &) { return true; });
    if (scan.validEnd != kept.size() || scan.frameCount != report.framesRead)
        brokenPromise("a repaired box does not hold exactly the frames opening kept");
    if (kept.size() + report.droppedBytes() != original.size())
        brokenPromise("a repaired box lost more than the damaged bytes");
}

// The live values of a box, as the bytes of their latest frames: what compaction must keep.
using Contents = std::map<BoxKey, QByteArray>;

// Opens the box as a ticket box, then compacts it. `compactedBefore` says the file was just
// compacted, so nothing in it may be damaged.
std::optional<Contents> openTicketBox(const QString &directory, const QString &name,
                                      bool compactedBefore)
{
    Contents contents;
    BoxFile file(directory, name);
    file.setValueCheck(isTicket);
    const QByteArray original = readFile(file.framePath());
    QString error;
    const bool opened = file.open(
        [&contents](const BoxFrames::Frame &frame, QString *frameError) {
            if (frame.isDeletion()) {
                contents.erase(frame.key);
                return true;
            }
            ByteReader reader(frame.value);
            if (!BoxCodec<Ticket>::read(reader, frameError))
                return false;
            contents.insert_or_assign(frame.key, frame.value.toByteArray());
            return true;
        },
        &error);
    if (!opened)
        return std::nullopt;
    if (compactedBefore && !file.openReport().dropped.empty())
        brokenPromise("a compacted box is damaged");
    checkDamageDropped(file, original);
    if (qint64(contents.size()) != file.liveEntries())
        brokenPromise("the box counts its live keys wrong");
    if (!file.compact(&error))
        brokenPromise("a box that opened cannot be compacted");
    return contents;
}

void openAsFile(QByteArrayView bytes)
{
    // Memory-backed when the system has it: the box syncs its files, and a disk would set the
    // pace of the whole run.
    static const QTemporaryDir directory(QDir(QStringLiteral("/dev/shm")).exists()
                                             ? QStringLiteral("/dev/shm/box_fuzzer-XXXXXX")
                                             : QDir::tempPath()
                                                 + QStringLiteral("/box_fuzzer-XXXXXX"));
    const QString name = QStringLiteral("input");
    QFile frames(directory.filePath(name + BoxFile::frameExtension));
    if (!frames.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || frames.write(bytes.data(), bytes.size()) != bytes.size())
        brokenPromise("cannot write the input file");
    frames.close();

    const std::optional<Contents> before = openTicketBox(directory.path(), name, false);
    if (!before)
        return;
    const std::optional<Contents> after = openTicketBox(directory.path(), name, true);
    if (!after || *after != *before)
        brokenPromise("compaction changed the box");
}

void dropMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // "Recovering corrupted box." on every other input would bury the fuzzer's own report.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray fixed = withChecksumsMadeRight(bytes);
    readInMemory(bytes);
    readInMemory(fixed);
    // Chosen by the content, so that a finding replays the same way.
    switch (crc32(bytes.data(), bytes.size()) % 16) {
    case 0:
        openAsFile(bytes);
        break;
    case 1:
        openAsFile(fixed);
        break;
    case 2:
        openAsFile(withFirstFrameDamaged(fixed));
        break;
    }
    return 0;
}
