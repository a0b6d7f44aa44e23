#include "clock.h"

#include <QtGlobal>

#include <ctime>

namespace Tillbook {

void ManualClock::setProcessTimeZone(const QByteArray &ianaId)
{
    qputenv("TZ", ianaId);
    ::tzset();
}

} // namespace Tillbook
