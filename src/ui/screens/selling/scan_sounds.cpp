#include "scan_sounds.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QtEndian>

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
    explicit AudioScanSounds(QObject *parent)
        : QObject(parent)
        , m_output(QMediaDevices::defaultAudioOutput())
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

// Made on first use and owned by the application object, so it goes before the audio
// system does.
QPointer<AudioScanSounds> ownSounds;
ScanSounds *installedSounds = nullptr;

// Sounds for a program without an application object: none.
class SilentScanSounds final : public ScanSounds
{
public:
    void play(ScanSound) override { }
};

quint16 readU16(const char *at)
{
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

ScanSounds &ScanSounds::instance()
{
    if (installedSounds)
        return *installedSounds;
    if (!ownSounds) {
        if (!QCoreApplication::instance()) {
            static SilentScanSounds silent;
            return silent;
        }
        ownSounds = new AudioScanSounds(QCoreApplication::instance());
    }
    return *ownSounds;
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

std::optional<PcmSound> readWav(const QByteArray &file)
{
    const char *bytes = file.constData();
    const qsizetype size = file.size();
    if (size < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    qsizetype at = 12;
    while (at + 8 <= size) {
        const QByteArray id = file.mid(at, 4);
        const quint32 chunkSize = readU32(bytes + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = size - body;
        if (id == "fmt ") {
            if (chunkSize > available)
                return std::nullopt;
            format = formatOf(bytes + body, chunkSize);
            if (!format)
                return std::nullopt;
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            // A file cut short keeps the whole frames it has.
            const qsizetype frame = format->bytesPerFrame();
            qsizetype length = std::min<qsizetype>(chunkSize, available);
            length -= length % frame;
            if (length <= 0)
                return std::nullopt;
            return PcmSound {*format, file.mid(body, length)};
        }
        // Chunks are padded to an even length.
        at = body + qsizetype(chunkSize) + (chunkSize & 1);
    }
    return std::nullopt;
}

} // namespace Tillbook
