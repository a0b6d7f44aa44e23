/*
 * Helpers the benchmark programs share: where their data lives and on which file system, processor
 * time of the calling thread, resident memory read from the process's proc status, and an
 * event-loop wait with a deadline. dataRoot feeds both makeDataDirectory and describeEnvironment,
 * so the folder a run writes into is the one its report names.
 */
#include "bench_environment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/vfs.h>
#ifdef __GLIBC__
#include <ctime>
#include <malloc.h>
#endif

namespace Tillbook::Bench {

// Reads the calling thread's CPU clock; 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

namespace {

qint64 statusBytes(QLatin1StringView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Proc files report a size of zero: read to the end instead of asking atEnd().
    const QByteArray wanted = QByteArray(field.data(), field.size()) + ':';
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // "VmRSS:    123456 kB"
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

QString dataRoot()
{
    // An empty variable counts as unset; the folder is created if missing and returned absolute,
    // and failing to create it ends the program.
    QString root = qEnvironmentVariable("TILLBOOK_BENCH_DIR");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    if (!QDir().mkpath(root))
        qFatal("Cannot create the folder %s", qPrintable(root));
    return QDir(root).absolutePath();
}

QTemporaryDir makeDataDirectory()
{
    const QString root = dataRoot();
    QTemporaryDir directory(root + QLatin1Char('/') + QCoreApplication::applicationName()
                            + QStringLiteral("-XXXXXX"));
    if (!directory.isValid())
        qFatal("Cannot create a folder under %s: %s", qPrintable(root),
               qPrintable(directory.errorString()));
    if (fileSystemType(directory.path()) == QLatin1StringView("tmpfs"))
        qWarning("%s is on tmpfs: durable writes cost nothing there, the figures are void",
                 qPrintable(directory.path()));
    return directory;
}

QString fileSystemType(const QString &path)
{
    struct statfs info = {};
    // A failing statfs yields "unknown"; a type the switch does not name comes back as its number
    // in lowercase hex after "0x".
    if (statfs(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("unknown");
    switch (quint64(info.f_type)) {
    case 0xEF53:
        return QStringLiteral("ext4");
    case 0x01021994:
        return QStringLiteral("tmpfs");
    case 0x58465342:
        return QStringLiteral("xfs");
    case 0x9123683E:
        return QStringLiteral("btrfs");
    case 0x794c7630:
        return QStringLiteral("overlayfs");
    default:
        return QStringLiteral("0x%1").arg(quint64(info.f_type), 0, 16);
    }
}

qint64 residentBytes()
{
    return statusBytes(QLatin1StringView("VmRSS"));
}

qint64 peakResidentBytes()
{
    return statusBytes(QLatin1StringView("VmHWM"));
}

bool resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

void releaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // done() is tried before the deadline, so a condition already true returns true even with a
    // timeout of zero.
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait now and then to look at the deadline.
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Blocks until an event arrives; the 50 ms timer always supplies one, so an expired
        // deadline is noticed within about 50 ms.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void describeEnvironment()
{
    const QString root = dataRoot();
    benchmark::AddCustomContext("data_directory", root.toStdString());
    benchmark::AddCustomContext("data_file_system", fileSystemType(root).toStdString());
    benchmark::AddCustomContext("time_zone", QTimeZone::systemTimeZoneId().toStdString());
}

} // namespace Tillbook::Bench
