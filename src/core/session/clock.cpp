#include "clock.h"

#include <QtGlobal>

#include <ctime>

namespace Tillbook {

void ManualClock::setProcessTimeZone(const QByteArray &ianaId)
{
    // An empty TZ would mean UTC; no name means the system's own zone.
    if (ianaId.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", ianaId);
    ::tzset();
}

} // namespace Tillbook
