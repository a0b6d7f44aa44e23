#include "box_records.h"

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

} // namespace Tillbook::Cli
