#pragma once

#include "box_key.h"
#include "byte_io.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <vector>

namespace Tillbook {

// The frames of a box file: [length u32][key][typed value][CRC-32 u32], one per write of a
// key; a frame without a value deletes its key.
namespace BoxFrames {

constexpr quint32 minimumLength = 8;
constexpr int maximumTextKeyBytes = 255;

// Appends one frame to `buffer`; `writeValue` writes the typed value, or nothing for a
// deletion frame. Returns the frame's length, or nothing (and `buffer` unchanged) when the key
// is a text longer than 255 UTF-8 bytes.
template<typename WriteValue>
std::optional<quint32> append(QByteArray &buffer, const BoxKey &key, WriteValue writeValue);

std::optional<quint32> appendDeletion(QByteArray &buffer, const BoxKey &key);

struct Frame
{
    BoxKey key;
    qint64 offset;
    quint32 length;
    QByteArrayView value; // empty for a deletion frame
    bool isDeletion() const { return value.isEmpty(); }
};

// A sound frame whose key is not decoded yet, for a caller that decodes keys on several threads.
struct RawFrame
{
    qint64 offset;
    quint32 length;
    QByteArrayView key; // the key's form byte and payload, checked
    QByteArrayView value; // empty for a deletion frame
    bool isDeletion() const { return value.isEmpty(); }
};

// A run of bytes in a box file.
struct Range
{
    qint64 offset = 0;
    qint64 length = 0;
    qint64 end() const { return offset + length; }
    bool operator==(const Range &) const = default;
};

struct Scan
{
    qint64 validEnd = 0; // end of the last sound frame
    qint64 frameCount = 0; // sound frames read
    bool stoppedByCaller = false;
    // Damaged runs that sound frames follow, in file order (only scanRecovering skips any).
    std::vector<Range> skipped;
};

// Tells whether a frame's value (never empty: deletion frames have none) can be read.
using ValueCheck = std::function<bool(QByteArrayView value)>;

// Reads frames from offset `from` of `data` and hands each sound one to `onFrame`, which
// returns false to stop. Reading stops at the first frame that is cut short, shorter than 8
// bytes, longer than what is left, fails its checksum or holds no readable key.
template<typename OnFrame>
Scan scan(QByteArrayView data, OnFrame onFrame);
// The same, handing each sound frame as a RawFrame.
template<typename OnFrame>
Scan scanRaw(QByteArrayView data, OnFrame onFrame, qint64 from = 0);
// The same, but a damaged frame that sound frames follow is not the end: reading goes on at
// the next sound frame (see nextSoundFrame) and the bytes in between are listed in `skipped`.
// Only damage that no sound frame follows is left after `validEnd`: the torn tail.
template<typename OnFrame>
Scan scanRecovering(QByteArrayView data, OnFrame onFrame, const ValueCheck &valueSound);
// The first offset from `from` on where a whole frame starts: its length stays within `data`,
// its checksum matches, its key reads and `valueSound` (when given) accepts its value. -1 when
// there is none. Stray bytes pass all of that only by a rare accident.
qint64 nextSoundFrame(QByteArrayView data, qint64 from, const ValueCheck &valueSound);
// The key of a frame scanRaw handed out.
BoxKey decodeKey(QByteArrayView keyBytes);

// Internals shared by the templates above.
bool writeKey(ByteWriter &writer, const BoxKey &key);
// The size of the well-formed key at the start of `bytes`, or 0.
qsizetype keySize(QByteArrayView bytes);
void finishFrame(QByteArray &buffer, qsizetype frameStart);
bool checksumMatches(const char *frame, quint32 length);
// The sound frame (see scan) at `offset` of `data`, or nothing.
inline std::optional<RawFrame> frameAt(QByteArrayView data, qint64 offset);

template<typename WriteValue>
std::optional<quint32> append(QByteArray &buffer, const BoxKey &key, WriteValue writeValue)
{
    const qsizetype start = buffer.size();
    ByteWriter writer(buffer);
    writer.u32(0); // the length, written once known
    if (!writeKey(writer, key)) {
        buffer.truncate(start);
        return std::nullopt;
    }
    writeValue(writer);
    finishFrame(buffer, start);
    return quint32(buffer.size() - start);
}

inline std::optional<RawFrame> frameAt(QByteArrayView data, qint64 offset)
{
    const qint64 left = data.size() - offset;
    if (left < 4)
        return std::nullopt;
    const char *frame = data.data() + offset;
    const quint32 length = qFromLittleEndian<quint32>(frame);
    if (length < minimumLength || length > quint64(left))
        return std::nullopt;
    // The key first: it rules out most stray bytes without reading the whole length.
    const QByteArrayView content(frame + 4, length - 8);
    const qsizetype keyLength = keySize(content);
    if (keyLength == 0 || !checksumMatches(frame, length))
        return std::nullopt;
    return RawFrame {offset, length, content.first(keyLength), content.sliced(keyLength)};
}

template<typename OnFrame>
Scan scanRaw(QByteArrayView data, OnFrame onFrame, qint64 from)
{
    Scan result;
    result.validEnd = from;
    qint64 offset = from;
    while (const std::optional<RawFrame> frame = frameAt(data, offset)) {
        if (!onFrame(*frame)) {
            result.stoppedByCaller = true;
            break;
        }
        offset += frame->length;
        result.validEnd = offset;
        ++result.frameCount;
    }
    return result;
}

template<typename OnFrame>
Scan scanRecovering(QByteArrayView data, OnFrame onFrame, const ValueCheck &valueSound)
{
    Scan result = scanRaw(data, onFrame);
    while (!result.stoppedByCaller && result.validEnd < data.size()) {
        const qint64 resume = nextSoundFrame(data, result.validEnd + 1, valueSound);
        if (resume < 0)
            break;
        result.skipped.push_back({result.validEnd, resume - result.validEnd});
        const Scan rest = scanRaw(data, onFrame, resume);
        result.validEnd = rest.validEnd;
        result.frameCount += rest.frameCount;
        result.stoppedByCaller = rest.stoppedByCaller;
    }
    return result;
}

template<typename OnFrame>
Scan scan(QByteArrayView data, OnFrame onFrame)
{
    return scanRaw(data, [&onFrame](const RawFrame &frame) {
        return onFrame(Frame {decodeKey(frame.key), frame.offset, frame.length, frame.value});
    });
}

} // namespace BoxFrames

} // namespace Tillbook
