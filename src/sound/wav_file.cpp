/*
 * Parses a WAV file held in memory into a sound an audio output can play. readWav checks the RIFF
 * and WAVE header, then walks the chunks in order. The first "data" chunk after a valid "fmt "
 * chunk is returned, cut to whole frames. formatOf turns the format chunk's fields into a
 * QAudioFormat and accepts only the encodings it maps.
 */
#include "wav_file.h"

#include <QtEndian>

namespace Tillbook {

namespace {

quint16 readU16(const char *at)
{
    // WAV fields are stored little-endian, whatever the host's byte order.
    return qFromLittleEndian<quint16>(at);
}

quint32 readU32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

std::optional<QAudioFormat> formatOf(const char *chunk, quint32 size)
{
    if (size < 16)
        return std::nullopt;
    // Format chunk layout: encoding at 0, channels at 2, sample rate at 4, bits per sample at 14;
    // the byte rate and block align between them are not read.
    const quint16 encoding = readU16(chunk);
    const quint16 channels = readU16(chunk + 2);
    const quint32 rate = readU32(chunk + 4);
    const quint16 bits = readU16(chunk + 14);
    constexpr quint16 integerPcm = 1;
    constexpr quint16 floatPcm = 3;
    QAudioFormat format;
    if (encoding == integerPcm && bits == 8)
        format.setSampleFormat(QAudioFormat::UInt8);
    else if (encoding == integerPcm && bits == 16)
        format.setSampleFormat(QAudioFormat::Int16);
    else if (encoding == integerPcm && bits == 32)
        format.setSampleFormat(QAudioFormat::Int32);
    else if (encoding == floatPcm && bits == 32)
        format.setSampleFormat(QAudioFormat::Float);
    else
        return std::nullopt;
    if (channels == 0 || channels > 8 || rate == 0 || rate > 384000)
        return std::nullopt;
    format.setChannelCount(channels);
    format.setSampleRate(int(rate));
    return format;
}

} // namespace

std::optional<PcmSound> readWav(const QByteArray &file)
{
    const char *bytes = file.constData();
    const qsizetype size = file.size();
    // A RIFF file starts with "RIFF", a 32-bit size, then the form type "WAVE" at offset 8, so
    // chunks begin at 12.
    if (size < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    qsizetype at = 12;
    // Each chunk has an 8-byte header, a four-letter id and a 32-bit body size, so a header that
    // does not fit ends the walk.
    while (at + 8 <= size) {
        const QByteArray id = file.mid(at, 4);
        const quint32 chunkSize = readU32(bytes + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = size - body;
        if (id == "fmt ") {
            // The format chunk must lie wholly inside the file, or formatOf would read past its
            // end.
            if (chunkSize > available)
                return std::nullopt;
            format = formatOf(bytes + body, chunkSize);
            if (!format)
                return std::nullopt;
        } else if (id == "data") {
            // A data chunk met before any format chunk cannot be sized into frames, so the file is
            // rejected.
            if (!format)
                return std::nullopt;
            // A file cut short keeps the whole frames it has.
            const qsizetype frame = format->bytesPerFrame();
            // Example: 16-bit stereo has 4-byte frames; if the chunk claims 1000 bytes but 998
            // remain, 998 - 998 % 4 keeps 996.
            qsizetype length = std::min<qsizetype>(chunkSize, available);
            length -= length % frame;
            if (length <= 0)
                return std::nullopt;
            return PcmSound {*format, file.mid(body, length)};
        }
        // Chunks are padded to an even length.
        at = body + qsizetype(chunkSize) + (chunkSize & 1);
    }
    // The chunks ran out before a data chunk.
    return std::nullopt;
}

} // namespace Tillbook
