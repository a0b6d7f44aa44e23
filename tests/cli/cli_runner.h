#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace Tillbook {

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs tillbook-cli to its end. A crash or a sanitizer report gives exit code -1, so that it
// never passes for one of the command's own failure codes.
inline CliRun runCli(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(TILLBOOK_CLI), arguments);
    CliRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        process.kill();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit && !run.err.contains("Sanitizer")
        && !run.err.contains("runtime error:"))
        run.exitCode = process.exitCode();
    return run;
}

} // namespace Tillbook
