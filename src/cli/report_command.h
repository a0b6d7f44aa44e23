#pragma once

#include <QStringList>

namespace Tillbook::Cli {

// "report": the dashboard's figures for a period, read from a ticket box file, as JSON or as
// CSV for a shop's accountant. `arguments` starts with the command's name.
int runReportCommand(const QStringList &arguments);

} // namespace Tillbook::Cli
