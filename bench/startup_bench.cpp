// From process start to the login page drawn: the tillbook program (on the embedded backend,
// in a fresh data folder with the language already chosen) started until its login form has
// been painted, next to the smallest Qt Widgets program started until its window has been
// painted, both offscreen, each run as a whole process.
#include "bench_environment.h"

#include "prefs/preference_keys.h"
#include "prefs/preferences_store.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void runToFirstFrame(benchmark::State &state, const QString &program)
{
    StartupData &data = sharedFixture<StartupData>();
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(data.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            state.SkipWithError(qPrintable(program + QStringLiteral(" did not end by itself")));
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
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
