#pragma once

#include <QStringList>

namespace Tillbook::Cli {

// "box": dump, verify, put and compact box files. `arguments` starts with the command's name.
int runBoxCommand(const QStringList &arguments);

} // namespace Tillbook::Cli
