#include "audio_scan_sounds.h"

#include "wav_file.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>

#include <array>
#include <memory>

namespace Tillbook {

namespace {

QString assetOf(ScanSound sound)
{
    return sound == ScanSound::Scan ? QStringLiteral(":/assets/sounds/beep.wav")
                                    : QStringLiteral(":/assets/sounds/beep_failed.wav");
}

// The sounds through the system's default audio output, fed from memory. Without an output
// device nothing is started at all: some media back ends never finish, or fall over, when
// asked to play with nowhere to play to.
class AudioScanSounds final : public QObject, public ScanSounds
{
public:
    AudioScanSounds()
        : m_output(QMediaDevices::defaultAudioOutput())
    {
        // A headset plugged in or pulled out: the next sound goes to the new default.
        connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, [this] {
            m_sink.reset();
            m_output = QMediaDevices::defaultAudioOutput();
        });
    }

    ~AudioScanSounds() override
    {
        if (m_sink)
            m_sink->stop();
    }

    void play(ScanSound sound) override
    {
        if (m_output.isNull())
            return;
        const std::optional<PcmSound> &pcm = loaded(sound);
        if (!pcm || !m_output.isFormatSupported(pcm->format))
            return;
        if (m_sink && m_sink->format() != pcm->format)
            m_sink.reset();
        if (!m_sink)
            m_sink = std::make_unique<QAudioSink>(m_output, pcm->format);
        // A new scan cuts the sound of the one before short.
        m_sink->stop();
        m_buffer.close();
        m_buffer.setData(pcm->samples);
        m_buffer.open(QIODevice::ReadOnly);
        m_sink->start(&m_buffer);
    }

private:
    const std::optional<PcmSound> &loaded(ScanSound sound)
    {
        const auto slot = std::size_t(sound);
        if (!m_loaded[slot]) {
            m_loaded[slot] = true;
            QFile file(assetOf(sound));
            if (file.open(QIODevice::ReadOnly))
                m_sounds[slot] = readWav(file.readAll());
        }
        return m_sounds[slot];
    }

    QMediaDevices m_devices;
    QAudioDevice m_output;
    std::array<std::optional<PcmSound>, 2> m_sounds;
    std::array<bool, 2> m_loaded {};
    // Declared before the sink, which reads from it until it is gone.
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace

} // namespace Tillbook

Tillbook::ScanSounds *tillbook_new_scan_sounds()
{
    return new Tillbook::AudioScanSounds;
}
