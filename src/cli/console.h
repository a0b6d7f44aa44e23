#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tillbook::Cli {

// Text goes out as UTF-8 whatever the locale, so that JSON output stays parseable.
void printOut(const QString &text);
void printError(const QString &text);

// All of standard input, or nothing when it cannot be read.
std::optional<QByteArray> readStandardInput(QString *error);

} // namespace Tillbook::Cli
