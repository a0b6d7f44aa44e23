#pragma once

#include <QStringList>

namespace Tillbook::Cli {

// "products": the catalogue of a product box file, read-only. `arguments` starts with the
// command's name.
int runProductsCommand(const QStringList &arguments);

} // namespace Tillbook::Cli
