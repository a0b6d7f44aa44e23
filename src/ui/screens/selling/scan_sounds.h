#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <optional>

namespace Tillbook {

// The two sounds of the barcode input: a code was found, or it matched nothing.
enum class ScanSound { Scan, ScanFailed };

// Plays the scan sounds. Playing is started and never waited for, and must never block or
// crash the till: a computer without sound output simply stays silent.
class ScanSounds
{
public:
    virtual ~ScanSounds() = default;
    virtual void play(ScanSound sound) = 0;

    // The one player of the program, made on first use.
    static ScanSounds &instance();
    // Puts another player in place of the program's own (a test's recording fake); nullptr
    // goes back to the program's own. The caller keeps ownership.
    static void install(ScanSounds *sounds);
};

void playScan();
void playScanFailed();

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
