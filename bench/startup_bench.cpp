// From process start to the login page drawn: the tillbook program (on the embedded backend,
// in a fresh data folder with the language already chosen) started until it says its login form
// has been painted, next to the smallest Qt Widgets program started until it says its window has
// been painted, both offscreen. The clock stops at that word; the end of the process is waited
// for outside the timing, and the processor time of its whole life is a counter.
#include "bench_environment.h"

#include "prefs/preference_keys.h"
#include "prefs/preferences_store.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <sys/resource.h>

using namespace Tillbook;
using namespace Tillbook::Bench;

namespace {

struct StartupData
{
    QTemporaryDir home = makeDataDirectory();

    StartupData()
    {
        QDir root(home.path());
        for (const char *folder : {"config/tillbook", "data", "cache", "runtime"})
            root.mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        // A till that was started before: no first-launch language question.
        PreferencesStore preferences(
            root.filePath(QStringLiteral("config/tillbook/preferences.json")));
        preferences.setString(PreferenceKeys::language, QStringLiteral("en"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QDir root(home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The documents folder, where earlier versions kept their boxes, is under the home.
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           root.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TILLBOOK_QUIT_WHEN_DRAWN"), QStringLiteral("1"));
        return environment;
    }
};

// User and system processor time of the ended child processes, in milliseconds.
double childrenCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &time) {
        return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void runToFirstFrame(benchmark::State &state, const QString &program)
{
    StartupData &data = sharedFixture<StartupData>();
    double cpuMs = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(data.environment());
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setReadChannel(QProcess::StandardOutput);
        const double cpuBefore = childrenCpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        QByteArray output;
        while (!output.contains("drawn") && process.waitForReadyRead(60000))
            output += process.readAll();
        const bool drawn = output.contains("drawn");
        const qint64 elapsed = timer.nsecsElapsed();
        const bool ended = process.waitForFinished(60000);
        cpuMs += childrenCpuMilliseconds() - cpuBefore;
        if (const QByteArray errors = process.readAllStandardError(); !errors.isEmpty())
            std::fputs(errors.constData(), stderr);
        if (!drawn || !ended || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            state.SkipWithError(qPrintable(program + QStringLiteral(" did not draw and end")));
            break;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    // The benchmark's own CPU column is this waiting process's: the child's is here.
    state.counters["child_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

void emptyWidgetsProgram(benchmark::State &state)
{
    runToFirstFrame(state, QStringLiteral(TILLBOOK_EMPTY_WIDGETS_PROGRAM));
}

void loginPageDrawn(benchmark::State &state)
{
    runToFirstFrame(state, QStringLiteral(TILLBOOK_PROGRAM));
}

} // namespace

BENCHMARK(emptyWidgetsProgram)
    ->Name("Startup/empty_widgets_program")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK(loginPageDrawn)
    ->Name("Startup/login_page_drawn")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
