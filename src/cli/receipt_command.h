#pragma once

#include <QStringList>

namespace Tillbook::Cli {

// tillbook-cli receipt: builds a ticket's receipt bytes, and writes, prints or draws them.
int runReceiptCommand(const QStringList &arguments);

// tillbook-cli printers: the printers the system's print service offers.
int runPrintersCommand(const QStringList &arguments);

} // namespace Tillbook::Cli
