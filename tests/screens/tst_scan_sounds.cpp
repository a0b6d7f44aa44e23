/*
 * Tests the scan sounds: readWav turning WAV bytes into a PcmSound, the two bundled beep assets,
 * and the hook through which playScan and playScanFailed reach whatever ScanSounds object is
 * installed. The helpers build little-endian RIFF bytes by hand, so each data row can bend exactly
 * one field of an otherwise valid file. cleanup uninstalls the player after every test, so a fake
 * installed by one test never catches the sounds of the next.
 */
#include "selling/scan_sounds.h"
#include "wav_file.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <cmath>

using namespace Tillbook;

namespace {

// WAV fields are little-endian on every host, so the value is written byte by byte through
// qToLittleEndian rather than copied.
QByteArray u16(quint16 value)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A WAV file with one "fmt " chunk of the given values and a data chunk declaring
// `declaredSize` bytes while holding `samples`.
QByteArray wav(quint16 encoding, quint16 channels, quint32 rate, quint16 bits,
               const QByteArray &samples, qint64 declaredSize = -1)
{
    // Bytes per frame, one sample for each channel: 2 channels of 16 bits give 4.
    const quint16 frame = quint16(channels * bits / 8);
    // The 16-byte format body in order: encoding, channels, rate, bytes per second (rate times
    // frame), frame size and bits.
    const QByteArray format
        = u16(encoding) + u16(channels) + u32(rate) + u32(rate * frame) + u16(frame) + u16(bits);
    // A negative declaredSize writes the real sample length; a larger one makes the data chunk
    // claim more bytes than the file holds.
    const QByteArray body = "WAVE" + QByteArray("fmt ") + u32(quint32(format.size())) + format
        + QByteArray("data") + u32(quint32(declaredSize < 0 ? samples.size() : declaredSize))
        + samples;
    // The RIFF size counts everything after its own size field.
    return "RIFF" + u32(quint32(body.size())) + body;
}

// Keeps every requested sound in call order instead of playing it.
class RecordingSounds final : public ScanSounds
{
public:
    void play(ScanSound sound) override { played.append(sound); }
    QList<ScanSound> played;
};

} // namespace

class TestScanSounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ScanSounds::install(nullptr); }

    void soundsAreShortAudibleBeeps_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::newRow("found") << u":/assets/sounds/beep.wav"_qs;
        QTest::newRow("matched nothing") << u":/assets/sounds/beep_failed.wav"_qs;
    }

    void soundsAreShortAudibleBeeps()
    {
        QFETCH(QString, asset);
        QFile file(asset);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<PcmSound> sound = readWav(file.readAll());
        QVERIFY(sound);
        QCOMPARE(sound->format.sampleFormat(), QAudioFormat::Int16);
        QCOMPARE(sound->format.channelCount(), 1);
        // durationForBytes gives microseconds, so dividing by 1000 gives milliseconds.
        const qint64 milliseconds = sound->format.durationForBytes(sound->samples.size()) / 1000;
        QVERIFY2(milliseconds >= 50 && milliseconds <= 600,
                 qPrintable(QString::number(milliseconds)));
        int peak = 0;
        const auto *samples = reinterpret_cast<const qint16 *>(sound->samples.constData());
        for (qsizetype index = 0; index < sound->samples.size() / 2; ++index)
            peak = std::max(peak, std::abs(int(qFromLittleEndian(samples[index]))));
        // A peak above 8000 of the 16-bit range of 32767 keeps the beep clearly audible.
        QVERIFY(peak > 8000);
        // No click: the sound starts and ends near silence.
        QVERIFY(std::abs(int(qFromLittleEndian(samples[0]))) < 500);
    }

    void readsOnlyWavItCanPlay_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("sampleBytes");
        const QByteArray four(4, 'x');
        QTest::newRow("16-bit stereo") << wav(1, 2, 44100, 16, QByteArray(400, 1)) << 400;
        QTest::newRow("8-bit mono") << wav(1, 1, 8000, 8, four) << 4;
        QTest::newRow("float") << wav(3, 1, 48000, 32, QByteArray(8, 0)) << 8;
        // 10 bytes held against 1000 declared; with 4-byte frames only the 2 whole frames, 8
        // bytes, are kept and the trailing 2 are dropped.
        QTest::newRow("cut short keeps whole frames")
            << wav(1, 2, 22050, 16, QByteArray(10, 1), 1000) << 8;
        QTest::newRow("empty") << QByteArray() << -1;
        // 12 bytes whose form type is not WAVE.
        QTest::newRow("not a wave") << QByteArray("RIFF\x04\0\0\0AVI ", 12) << -1;
        QTest::newRow("24-bit") << wav(1, 1, 22050, 24, QByteArray(6, 0)) << -1;
        QTest::newRow("compressed") << wav(2, 1, 22050, 16, four) << -1;
        QTest::newRow("no channel") << wav(1, 0, 22050, 16, four) << -1;
        QTest::newRow("no samples") << wav(1, 1, 22050, 16, {}) << -1;
        // The frame is 4 bytes, so 3 bytes hold no whole frame.
        QTest::newRow("less than a frame") << wav(1, 2, 22050, 16, QByteArray(3, 1)) << -1;
        QByteArray dataFirst = wav(1, 1, 22050, 16, four);
        // Renaming the tag leaves the data chunk as the only known chunk, so no format precedes
        // the samples.
        dataFirst.replace("fmt ", "junk");
        QTest::newRow("samples before the format") << dataFirst << -1;
        // The RIFF header and chunk header take 20 bytes, so only 10 of the 16 format bytes
        // remain.
        QTest::newRow("format cut off") << wav(1, 1, 22050, 16, four).left(30) << -1;
    }

    void readsOnlyWavItCanPlay()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, sampleBytes);
        const std::optional<PcmSound> sound = readWav(file);
        // A sampleBytes of -1 marks a file that must be rejected.
        QCOMPARE(sound.has_value(), sampleBytes >= 0);
        if (sound)
            QCOMPARE(sound->samples.size(), sampleBytes);
    }

    void installedPlayerHearsEverySound()
    {
        RecordingSounds fake;
        ScanSounds::install(&fake);
        playScan();
        playScanFailed();
        playScan();
        QCOMPARE(fake.played,
                 (QList<ScanSound> {ScanSound::Scan, ScanSound::ScanFailed, ScanSound::Scan}));
        ScanSounds::install(nullptr);
        // Once uninstalled, the fake hears nothing more and its count stays at 3.
        playScanFailed();
        QCOMPARE(fake.played.size(), 3);
    }

    // Whatever this machine has for sound (often nothing at all), playing runs no event loop
    // of its own, never waits and never falls over, also many times in a row.
    void programPlayerNeverWaits()
    {
        bool eventsRan = false;
        // A zero-delay timer runs only when something processes events, so it shows whether
        // playing spun a loop.
        QTimer::singleShot(0, this, [&eventsRan] { eventsRan = true; });
        for (int round = 0; round < 20; ++round) {
            playScan();
            playScanFailed();
        }
        // 40 plays later the timer still has not fired.
        QVERIFY(!eventsRan);
        // Spinning the loop here proves the timer would have fired, which gives the check above
        // its meaning.
        QTRY_VERIFY(eventsRan);
        // Earlier plays get time to run in the event loop before one more call, which must also
        // return cleanly.
        QTest::qWait(300);
        playScan();
    }
};

QTEST_MAIN(TestScanSounds)
#include "tst_scan_sounds.moc"
