#pragma once

#include <QtGlobal>

namespace Tillbook {

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value all ones, final
// inversion), as every frame of a box ends with. Pass a previous result to continue it.
quint32 crc32(const char *data, qsizetype size, quint32 previous = 0);

} // namespace Tillbook
