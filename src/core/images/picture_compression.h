#pragma once

#include <QByteArray>

namespace Tillbook {

// Shrinks a product picture for the cloud and the receipt: upright by its recorded
// orientation, 300 pixels wide (height in proportion, rounded down, at least 1), JPEG at
// quality 90, lowered by 10 down to 20 while above 40960 bytes; the last encoding is returned
// even when still larger. Transparent parts become white, not black. Bytes that are no
// picture come back unchanged.
QByteArray compressToTargetSize(const QByteArray &pictureBytes);

} // namespace Tillbook
