#include "bench_environment.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The stores run their file work on a Qt thread pool and report back through the event loop,
// so every benchmark program has an application object around the benchmarks.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Tillbook::Bench::describeEnvironment();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
