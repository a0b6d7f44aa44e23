/*
 * Writes text to the standard streams as UTF-8 bytes and reads all of standard input into memory.
 */
#include "console.h"

#include <QFile>

#include <cstdio>

namespace Tillbook::Cli {

namespace {

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

// Standard output stays buffered (a dump prints one line per record); it is flushed at exit.
void printOut(const QString &text)
{
    write(stdout, text);
}

void printError(const QString &text)
{
    write(stderr, text);
    // Standard error is flushed on every call so each message appears at once, even while output
    // is still buffered.
    std::fflush(stderr);
}

std::optional<QByteArray> readStandardInput(QString *error)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read standard input: %1").arg(input.errorString());
        return std::nullopt;
    }
    QByteArray bytes = input.readAll();
    // A read error discards whatever was already read. error may be null when the caller only
    // needs the outcome.
    if (input.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read standard input: %1").arg(input.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace Tillbook::Cli
