#pragma once

#include <QStringList>

namespace Tillbook::Cli {

// "backup": make a backup of the till's data now, or list the backups made.
int runBackupCommand(const QStringList &arguments);
// "restore": put a backup in place of the till's data.
int runRestoreCommand(const QStringList &arguments);

} // namespace Tillbook::Cli
