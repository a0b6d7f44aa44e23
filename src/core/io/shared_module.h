#pragma once

#include "records/expected.h"

#include <QFunctionPointer>

namespace Tillbook {

// A part of the program built as a shared module of its own ("libtillbook_<name>.so") because
// of the large libraries it pulls in: sound output, the print service. Linked into the program,
// they would all be loaded before its first window; as modules they are loaded the first time
// they are needed, and stay loaded. The program finds them through its run path: the build
// folder's "modules", or "<libdir>/tillbook" of an installed program.
class SharedModule
{
public:
    // The function `symbol` that module `name` exports (with C linkage), loading the module on
    // the first call; otherwise why it cannot be had. Safe to call from any thread.
    static Expected<QFunctionPointer> function(const char *name, const char *symbol);

    // Loads module `name` on a background thread, so that its first use finds it loaded.
    static void preload(const char *name);

    template<typename Function>
    static Expected<Function *> function(const char *name, const char *symbol)
    {
        const Expected<QFunctionPointer> found = function(name, symbol);
        if (!found)
            return Expected<Function *>::failure(found.error());
        return reinterpret_cast<Function *>(*found);
    }
};

} // namespace Tillbook
