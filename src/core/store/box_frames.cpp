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
    if (utf8.size() > maximumTextKeyBytes)
        return false;
    writer.u8(textKey);
    writer.u8(quint8(utf8.size()));
    writer.bytes(utf8);
    return true;
}

std::optional<BoxKey> readKey(ByteReader &reader)
{
    const quint8 form = reader.u8();
    if (form == integerKey) {
        const quint32 value = reader.u32();
        if (reader.failed())
            return std::nullopt;
        return BoxKey(value);
    }
    if (form != textKey)
        return std::nullopt;
    const quint8 length = reader.u8();
    const QByteArrayView bytes = reader.bytes(length);
    if (reader.failed())
        return std::nullopt;
    return BoxKey(QString::fromUtf8(bytes));
}

void finishFrame(QByteArray &buffer, qsizetype frameStart)
{
    ByteWriter writer(buffer);
    const quint32 length = quint32(buffer.size() - frameStart + 4);
    writer.patchU32(frameStart, length);
    writer.u32(crc32(buffer.constData() + frameStart, length - 4));
}

bool checksumMatches(const char *frame, quint32 length)
{
    return crc32(frame, length - 4) == qFromLittleEndian<quint32>(frame + length - 4);
}

std::optional<quint32> appendDeletion(QByteArray &buffer, const BoxKey &key)
{
    return append(buffer, key, [](ByteWriter &) {});
}

} // namespace Tillbook::BoxFrames
