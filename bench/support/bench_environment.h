#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <utility>

namespace Tillbook::Bench {

constexpr double mebibyte = 1024.0 * 1024.0;

// Where the benchmarks keep their data: TILLBOOK_BENCH_DIR, or "data" beside the program. It
// must be on the disk the till writes to: syncing to a memory file system (tmpfs) would
// measure nothing.
QString dataRoot();
// A fresh folder under dataRoot() for one benchmark program's data, removed at exit.
QTemporaryDir makeDataDirectory();

// The file system type of `path` ("ext4", "tmpfs", ...), for the report.
QString fileSystemType(const QString &path);

// The processor time the calling thread has used, in milliseconds: what a frame cost the
// program, without the time a busy machine gave to other programs.
double threadCpuMilliseconds();

// Resident memory of this process (VmRSS), and its peak (VmHWM), in bytes.
qint64 residentBytes();
qint64 peakResidentBytes();
// Starts a new peak at the current resident size (Linux 4.0 and later).
bool resetPeakResident();
// Hands freed heap pages back to the system, so that a later resident figure counts only
// what is still held.
void releaseFreeMemory();

// Built on first use and kept for the rest of the process, so every benchmark (and every
// repetition) of a program works on the same data. It is destroyed with the application
// object, while Qt can still stop the threads it owns.
template<typename Fixture>
Fixture &sharedFixture()
{
    static Fixture *instance = nullptr;
    if (!instance) {
        instance = new Fixture;
        qAddPostRoutine([] { delete std::exchange(instance, nullptr); });
    }
    return *instance;
}

// Runs the event loop until `done` holds, for at most `timeoutMs`; false when time ran out.
// The loop sleeps until an event comes, as the program's own does: a loop that polls would
// keep a core busy and slow down the background work being timed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000);

// Adds the data folder, its file system and the time zone to the report's context.
void describeEnvironment();

} // namespace Tillbook::Bench
