#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <optional>

namespace Tillbook {

// A WAV file's sound: its format and its samples, as an audio output takes them.
struct PcmSound
{
    QAudioFormat format;
    QByteArray samples;
};

// Reads an uncompressed 8, 16 or 32-bit integer or 32-bit float WAV file; nothing when the
// bytes are not one.
std::optional<PcmSound> readWav(const QByteArray &file);

} // namespace Tillbook
