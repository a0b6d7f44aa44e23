/*
 * Reads a whole file, turning a folder or a failed open into a message. Prints bytes, or writes
 * them atomically to a given file.
 */
#include "box_records.h"

#include "io/durable_file.h"

#include <QFile>
#include <QFileInfo>

namespace Tillbook::Cli {

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("cannot read %1: is a folder").arg(path);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// An empty path means standard output, with the bytes decoded as UTF-8. A failed write ends with
// failure and the writer's message.
std::optional<Failure> printOrWrite(const QByteArray &bytes, const QString &filePath)
{
    if (filePath.isEmpty()) {
        printOut(QString::fromUtf8(bytes));
        return std::nullopt;
    }
    QString error;
    if (!writeFileAtomically(filePath, bytes, &error))
        return Failure {ExitCode::failure, error};
    return std::nullopt;
}

} // namespace Tillbook::Cli
