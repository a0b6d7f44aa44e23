#pragma once

#include "records/result.h"

namespace Tillbook {

class AppContext;

// What a test page came to: a short green notice when it went out, a red one naming the cause
// (an unreachable host, a stopped queue...) when it did not.
void tellTestPageResult(AppContext &till, const Result &result);

} // namespace Tillbook
