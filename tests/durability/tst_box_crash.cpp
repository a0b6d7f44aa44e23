// Kills a process that stores tickets at random moments (SIGKILL: no clean-up of any kind) and
// checks that the box it leaves behind opens with every ticket whose store had returned.
#include "sample_ticket.h"
#include "store/box_store.h"
#include "store/crc32.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

using namespace Tillbook;

namespace {

const QString boxName = QStringLiteral("tickets");
// A fixed seed makes a failure repeatable; TILLBOOK_CRASH_SEED picks another one.
constexpr quint32 defaultSeed = 20240501;

// The version of each ticket the box must hold (see sampleTicket).
using Expected = std::map<QString, int>;
using Store = std::pair<QString, int>;

// What the writer printed before it died.
struct WriterOutput
{
    QList<Store> acknowledged; // in the order the stores returned
    std::optional<Store> unfinished; // started but not acknowledged: may or may not be stored
};

WriterOutput parseWriterOutput(const QByteArray &output)
{
    WriterOutput result;
    // A line cut short by the kill was never seen as printed: only whole lines count.
    const QList<QByteArray> lines = output.left(output.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 3)
            continue;
        const Store store {QString::fromUtf8(words.at(1)), words.at(2).toInt()};
        if (words.at(0) == "put") {
            result.unfinished = store;
        } else if (words.at(0) == "ok") {
            result.acknowledged.append(store);
            result.unfinished.reset();
        }
    }
    return result;
}

QString framePath(const QString &folder)
{
    return folder + QLatin1Char('/') + boxName + BoxFile::frameExtension;
}

QString compactionPath(const QString &folder)
{
    return folder + QLatin1Char('/') + boxName + BoxFile::compactionExtension;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The box's files as the kill left them, before anything repairs them.
struct FileState
{
    qint64 frames = 0;
    bool tornTail = false; // a frame was being appended
    bool compactionLeftOver = false; // a compaction was being written
    bool damagedBetweenFrames = false; // damage that sound frames follow is still there
};

FileState inspectFiles(const QString &folder)
{
    const QByteArray bytes = readFile(framePath(folder));
    const BoxFrames::Scan scan = BoxFrames::scanRecovering(
        bytes, [](const BoxFrames::RawFrame &) { return true; }, nullptr);
    return {scan.frameCount, scan.validEnd < bytes.size(), QFile::exists(compactionPath(folder)),
            !scan.skipped.empty()};
}

// Puts a few random bytes between two frames of the box: damage that sound frames follow,
// which the next opening must drop without losing a frame. Returns false when the box has no
// frame boundary in its middle.
bool damageBetweenFrames(const QString &folder, QRandomGenerator &random)
{
    QByteArray bytes = readFile(framePath(folder));
    QList<qint64> boundaries;
    BoxFrames::scanRecovering(
        bytes,
        [&boundaries](const BoxFrames::RawFrame &frame) {
            if (frame.offset > 0)
                boundaries.append(frame.offset);
            return true;
        },
        nullptr);
    if (boundaries.isEmpty())
        return false;
    QByteArray stray(random.bounded(1, 41), Qt::Uninitialized);
    for (char &byte : stray)
        byte = char(random.bounded(256));
    bytes.insert(boundaries.at(random.bounded(boundaries.size())), stray);
    return writeFile(framePath(folder), bytes);
}

int damagedCopies(const QString &folder)
{
    return QDir(folder)
        .entryList(
            {boxName + BoxFile::frameExtension + BoxFile::damagedCopyExtension + QLatin1Char('*')})
        .size();
}

// Opens the box as the till does (which decodes every frame) and compares it with `expected`.
// The unfinished store may have reached the disk or not, but if it did it must be whole; then
// `expected` takes it. Returns what is wrong, or nothing.
QString checkBox(const QString &folder, Expected &expected, const std::optional<Store> &unfinished)
{
    BoxStore store(folder);
    auto opening = store.openBox<Ticket>(boxName);
    const Result opened = QCoro::waitFor(opening);
    if (!opened.isSuccess())
        return QStringLiteral("the box does not open: ") + opened.message;
    const Box<Ticket> *box = store.box<Ticket>(boxName);
    if (unfinished) {
        const Ticket *stored = box->get(unfinished->first);
        if (stored && *stored == sampleTicket(unfinished->first, unfinished->second))
            expected[unfinished->first] = unfinished->second;
    }
    for (const auto &[id, version] : expected) {
        const Ticket *stored = box->get(id);
        if (!stored)
            return QStringLiteral("ticket %1 (version %2) is lost").arg(id).arg(version);
        if (*stored != sampleTicket(id, version))
            return QStringLiteral("ticket %1 is not its version %2").arg(id).arg(version);
    }
    if (box->size() != qsizetype(expected.size())) {
        for (const auto &[key, ticket] : box->values()) {
            if (!expected.contains(key.text()))
                return QStringLiteral("ticket %1 was never stored").arg(key.toString());
        }
    }
    return {};
}

// Stores `live` tickets, then rewrites some of them `obsolete` times in all, in two writes.
QString fillBox(const QString &folder, int live, int obsolete, Expected &expected)
{
    BoxStore store(folder);
    auto opening = store.openBox<Ticket>(boxName);
    const Result opened = QCoro::waitFor(opening);
    if (!opened.isSuccess())
        return opened.message;
    Box<Ticket> *box = store.box<Ticket>(boxName);
    QList<std::pair<BoxKey, Ticket>> entries;
    for (int index = 0; index < live; ++index) {
        const QString id = QStringLiteral("base-%1").arg(index);
        entries.append({id, sampleTicket(id, 0)});
        expected[id] = 0;
    }
    auto storing = box->putAll(entries);
    Result stored = QCoro::waitFor(storing);
    entries.clear();
    for (int index = 0; index < obsolete && stored.isSuccess(); ++index) {
        const QString id = QStringLiteral("base-%1").arg(index % live);
        entries.append({id, sampleTicket(id, ++expected[id])});
    }
    if (stored.isSuccess() && !entries.isEmpty()) {
        auto rewriting = box->putAll(entries);
        stored = QCoro::waitFor(rewriting);
    }
    return stored.isSuccess() ? QString() : stored.message;
}

} // namespace

class TestBoxCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killWhileStoring_data();
    void killWhileStoring();
    void interruptedCompaction_data();
    void interruptedCompaction();

private:
    quint32 m_seed = defaultSeed;
};

void TestBoxCrash::initTestCase()
{
    bool given = false;
    const uint seed = qEnvironmentVariableIntValue("TILLBOOK_CRASH_SEED", &given);
    if (given)
        m_seed = seed;
    qInfo("Random seed %u (set TILLBOOK_CRASH_SEED to change it)", m_seed);
}

void TestBoxCrash::killWhileStoring_data()
{
    QTest::addColumn<int>("kills");
    QTest::addColumn<bool>("freshBoxEachKill");
    // Tickets in a new box before the writer first runs, with obsolete frames just short of
    // starting a compaction, so that the writer compacts soon after it starts.
    QTest::addColumn<int>("liveTickets");
    QTest::addColumn<int>("rewriteEvery");
    // Stray bytes go between two frames before each run, and every other kill may come at any
    // moment from the writer's start on, while the opening drops them too.
    QTest::addColumn<bool>("damageFirst");

    QTest::newRow("one box across kills") << 60 << false << 10 << 2 << false;
    QTest::newRow("new small box each kill") << 40 << true << 10 << 2 << false;
    QTest::newRow("new large box each kill") << 20 << true << 600 << 2 << false;
    QTest::newRow("damaged in the middle before each run") << 40 << false << 10 << 2 << true;
}

void TestBoxCrash::killWhileStoring()
{
    QFETCH(int, kills);
    QFETCH(bool, freshBoxEachKill);
    QFETCH(int, liveTickets);
    QFETCH(int, rewriteEvery);
    QFETCH(bool, damageFirst);
    const char *row = QTest::currentDataTag();
    QRandomGenerator random(crc32(row, qstrlen(row), m_seed));

    std::optional<QTemporaryDir> folder;
    Expected expected;
    int acknowledged = 0;
    int tornTails = 0;
    int interruptedCompactions = 0;
    int compactions = 0;
    int damageDropped = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const QString where = QStringLiteral("seed %1, kill %2: ").arg(m_seed).arg(kill);
        if (freshBoxEachKill || !folder) {
            folder.emplace();
            QVERIFY(folder->isValid());
            expected.clear();
            if (liveTickets > 0) {
                const int threshold = std::max<int>(BoxFile::compactionMinimumDeleted,
                                                    liveTickets * BoxFile::compactionMinimumRatio);
                const QString filled = fillBox(folder->path(), liveTickets,
                                               threshold - random.bounded(0, 5), expected);
                QVERIFY2(filled.isEmpty(), qPrintable(where + filled));
            }
        }
        const QString path = folder->path();
        const qint64 framesBefore = inspectFiles(path).frames;
        const int copiesBefore = damagedCopies(path);
        if (damageFirst)
            QVERIFY(damageBetweenFrames(path, random));

        QProcess writer;
        writer.start(
            QStringLiteral(BOX_WRITER),
            {path, boxName, QStringLiteral("K%1-").arg(kill), QString::number(rewriteEvery)});
        QVERIFY2(writer.waitForStarted(), qPrintable(where + writer.errorString()));
        QByteArray output;
        const bool anyMoment = damageFirst && kill % 2 == 1;
        while (!anyMoment && !output.contains("\nok ")) {
            if (!writer.waitForReadyRead(10000)) {
                writer.kill();
                writer.waitForFinished();
                QFAIL(qPrintable(where + QStringLiteral("the writer stored nothing: ")
                                 + QString::fromLocal8Bit(writer.readAllStandardError())));
            }
            output += writer.readAllStandardOutput();
        }
        // Keep draining its output so that it never waits on a full pipe when it dies.
        const QDeadlineTimer deadline(random.bounded(1, anyMoment ? 400 : 41));
        while (!deadline.hasExpired() && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(std::max(1, int(deadline.remainingTime())));
            output += writer.readAllStandardOutput();
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        output += writer.readAllStandardOutput();
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit,
                 qPrintable(where + QStringLiteral("the writer stopped by itself: ")
                            + QString::fromLocal8Bit(writer.readAllStandardError())));

        const WriterOutput printed = parseWriterOutput(output);
        for (const auto &[id, version] : printed.acknowledged)
            expected[id] = version;
        acknowledged += printed.acknowledged.size();
        const FileState state = inspectFiles(path);
        tornTails += state.tornTail;
        if (damageFirst && !state.damagedBetweenFrames) {
            // The writer dropped the damage: the file as it was must have been kept first.
            QVERIFY2(damagedCopies(path) > copiesBefore, qPrintable(where + u"no copy kept"_qs));
            ++damageDropped;
        }
        interruptedCompactions += state.compactionLeftOver;
        compactions += state.frames < framesBefore + printed.acknowledged.size();

        const QString problem = checkBox(path, expected, printed.unfinished);
        QVERIFY2(problem.isEmpty(), qPrintable(where + problem));
    }
    qInfo("%d kills, %d acknowledged stores; left a torn frame %d times, an unfinished "
          "compaction %d times; %d runs compacted, %d dropped damage before the kill",
          kills, acknowledged, tornTails, interruptedCompactions, compactions, damageDropped);
    // Without compactions the rows would not test what they say.
    QVERIFY2(compactions + interruptedCompactions > 0, "the writer never compacted the box");
    QVERIFY2(!damageFirst || damageDropped > 0, "the writer never dropped the damage");
}

void TestBoxCrash::interruptedCompaction_data()
{
    QTest::addColumn<bool>("frameFileLeft");

    // The crash came before the rename: the frame file is whole and the copy may be anything.
    QTest::newRow("compaction file beside the frame file") << true;
    // Only the rename was missing (a file system without an atomic rename): the copy is whole.
    QTest::newRow("compaction file alone") << false;
}

void TestBoxCrash::interruptedCompaction()
{
    QFETCH(bool, frameFileLeft);

    // Two different boxes: the one in the frame file and the compacted copy.
    QTemporaryDir source;
    QTemporaryDir copySource;
    QTemporaryDir dir;
    Expected frameTickets;
    Expected copyTickets;
    QVERIFY(fillBox(source.path(), 5, 3, frameTickets).isEmpty());
    QVERIFY(fillBox(copySource.path(), 3, 0, copyTickets).isEmpty());
    QByteArray frameBytes = readFile(framePath(source.path()));
    QByteArray copyBytes = readFile(framePath(copySource.path()));
    QVERIFY(!frameBytes.isEmpty() && !copyBytes.isEmpty());
    if (frameFileLeft) {
        QVERIFY(writeFile(framePath(dir.path()), frameBytes));
        copyBytes.chop(3); // the copy was still being written
    }
    QVERIFY(writeFile(compactionPath(dir.path()), copyBytes));

    Expected expected = frameFileLeft ? frameTickets : copyTickets;
    const QString problem = checkBox(dir.path(), expected, std::nullopt);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(!QFile::exists(compactionPath(dir.path())));
    QCOMPARE(readFile(framePath(dir.path())), frameFileLeft ? frameBytes : copyBytes);
}

QTEST_GUILESS_MAIN(TestBoxCrash)
#include "tst_box_crash.moc"
