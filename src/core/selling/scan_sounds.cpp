#include "scan_sounds.h"

#include "io/shared_module.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>

namespace Tillbook {

namespace {

Q_LOGGING_CATEGORY(soundLog, "tillbook.sound")

// Sounds for a program without an application object, or without the sound module: none.
class SilentScanSounds final : public ScanSounds
{
public:
    void play(ScanSound) override { }
};

// Holds the module's player as a child of the application object, so that it goes before the
// audio system does.
class ModulePlayer final : public QObject
{
public:
    explicit ModulePlayer(QObject *parent)
        : QObject(parent)
    {
        using NewScanSounds = ScanSounds *();
        const auto newScanSounds
            = SharedModule::function<NewScanSounds>("sound", "tillbook_new_scan_sounds");
        if (newScanSounds)
            m_sounds.reset((*newScanSounds)());
        else
            qCWarning(soundLog, "The scan sounds stay silent: %s",
                      qUtf8Printable(newScanSounds.error()));
    }

    ScanSounds &sounds() { return m_sounds ? *m_sounds : m_silent; }

private:
    std::unique_ptr<ScanSounds> m_sounds;
    SilentScanSounds m_silent;
};

QPointer<ModulePlayer> ownPlayer;
ScanSounds *installedSounds = nullptr;

} // namespace

ScanSounds &ScanSounds::instance()
{
    if (installedSounds)
        return *installedSounds;
    if (!ownPlayer) {
        if (!QCoreApplication::instance()) {
            static SilentScanSounds silent;
            return silent;
        }
        ownPlayer = new ModulePlayer(QCoreApplication::instance());
    }
    return ownPlayer->sounds();
}

void ScanSounds::install(ScanSounds *sounds)
{
    installedSounds = sounds;
}

void playScan()
{
    ScanSounds::instance().play(ScanSound::Scan);
}

void playScanFailed()
{
    ScanSounds::instance().play(ScanSound::ScanFailed);
}

} // namespace Tillbook
