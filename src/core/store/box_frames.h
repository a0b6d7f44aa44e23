#pragma once

#include "box_key.h"
#include "byte_io.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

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

struct Scan
{
    qint64 validEnd = 0; // end of the last sound frame
    qint64 frameCount = 0; // sound frames read
    bool stoppedByCaller = false;
};

// Reads frames from the start of `data` and hands each sound one to `onFrame`, which returns
// false to stop. Reading stops at the first frame that is cut short, shorter than 8 bytes,
// longer than what is left, fails its checksum or holds no readable key.
template<typename OnFrame>
Scan scan(QByteArrayView data, OnFrame onFrame);
// The same, handing each sound frame as a RawFrame.
template<typename OnFrame>
Scan scanRaw(QByteArrayView data, OnFrame onFrame);
// The key of a frame scanRaw handed out.
BoxKey decodeKey(QByteArrayView keyBytes);

// Internals shared by the templates above.
bool writeKey(ByteWriter &writer, const BoxKey &key);
// The size of the well-formed key at the start of `bytes`, or 0.
qsizetype keySize(QByteArrayView bytes);
void finishFrame(QByteArray &buffer, qsizetype frameStart);
bool checksumMatches(const char *frame, quint32 length);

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

template<typename OnFrame>
Scan scanRaw(QByteArrayView data, OnFrame onFrame)
{
    Scan result;
    qint64 offset = 0;
    const qint64 size = data.size();
    while (size - offset >= 4) {
        const char *frame = data.data() + offset;
        const quint32 length = qFromLittleEndian<quint32>(frame);
        if (length < minimumLength || length > quint64(size - offset)
            || !checksumMatches(frame, length))
            break;
        const QByteArrayView content(frame + 4, length - 8);
        const qsizetype keyLength = keySize(content);
        if (keyLength == 0)
            break;
        if (!onFrame(
                RawFrame {offset, length, content.first(keyLength), content.sliced(keyLength)})) {
            result.stoppedByCaller = true;
            break;
        }
        offset += length;
        result.validEnd = offset;
        ++result.frameCount;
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
