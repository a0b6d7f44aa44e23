/*
 * Encodes keys and frame trailers for the frame templates: an integer key is a form byte and a
 * u32; a text key is a form byte, a length byte and up to 255 UTF-8 bytes.
 */
#include "box_frames.h"

#include "crc32.h"

namespace Tillbook::BoxFrames {

namespace {
constexpr quint8 integerKey = 0;
constexpr quint8 textKey = 1;
} // namespace

bool writeKey(ByteWriter &writer, const BoxKey &key)
{
    if (!key.isText()) {
        writer.u8(integerKey);
        writer.u32(key.integer());
        return true;
    }
    const QByteArray utf8 = key.text().toUtf8();
    // Rejected before any byte is written, so `append` only truncates its length field.
    if (utf8.size() > maximumTextKeyBytes)
        return false;
    writer.u8(textKey);
    writer.u8(quint8(utf8.size()));
    writer.bytes(utf8);
    return true;
}

qsizetype keySize(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    if (quint8(bytes[0]) == integerKey)
        return bytes.size() >= 5 ? 5 : 0;
    if (quint8(bytes[0]) != textKey || bytes.size() < 2)
        return 0;
    // Example: text key "ab" takes 2 + 2 = 4 bytes.
    const qsizetype size = 2 + quint8(bytes[1]);
    return bytes.size() >= size ? size : 0;
}

BoxKey decodeKey(QByteArrayView keyBytes)
{
    // No checks here: the bytes must be ones keySize accepted.
    if (quint8(keyBytes[0]) == integerKey)
        return BoxKey(qFromLittleEndian<quint32>(keyBytes.data() + 1));
    return BoxKey(QString::fromUtf8(keyBytes.sliced(2)));
}

void finishFrame(QByteArray &buffer, qsizetype frameStart)
{
    ByteWriter writer(buffer);
    // Counts the length field, key, value and the CRC still to come. Example: an integer-key
    // deletion is 4 + 5 + 4 = 13 bytes, with the CRC covering the first 9.
    const quint32 length = quint32(buffer.size() - frameStart + 4);
    writer.patchU32(frameStart, length);
    writer.u32(crc32(buffer.constData() + frameStart, length - 4));
}

bool checksumMatches(const char *frame, quint32 length)
{
    return crc32(frame, length - 4) == qFromLittleEndian<quint32>(frame + length - 4);
}

qint64 nextSoundFrame(QByteArrayView data, qint64 from, const ValueCheck &valueSound)
{
    // Tries each offset one byte apart, so the cost grows with the length of the damaged run.
    for (qint64 offset = from; offset < data.size(); ++offset) {
        const std::optional<RawFrame> frame = frameAt(data, offset);
        if (frame && (frame->isDeletion() || !valueSound || valueSound(frame->value)))
            return offset;
    }
    return -1;
}

std::optional<quint32> appendDeletion(QByteArray &buffer, const BoxKey &key)
{
    return append(buffer, key, [](ByteWriter &) {});
}

} // namespace Tillbook::BoxFrames
