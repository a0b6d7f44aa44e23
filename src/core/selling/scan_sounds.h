#pragma once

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

    // The one player of the program: the sound module's, loaded on first use (silence when
    // the module cannot be loaded, or without an application object).
    static ScanSounds &instance();
    // Puts another player in place of the program's own (a test's recording fake); nullptr
    // goes back to the program's own. The caller keeps ownership.
    static void install(ScanSounds *sounds);
};

void playScan();
void playScanFailed();

} // namespace Tillbook
