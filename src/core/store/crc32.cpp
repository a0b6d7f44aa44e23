#include "crc32.h"

#include <array>
#include <cstring>

namespace Tillbook {

namespace {

// Slicing-by-8 tables: eight bytes per step, which keeps the checksum far below the cost of
// decoding when a large box is opened.
constexpr std::array<std::array<quint32, 256>, 8> makeTables()
{
    std::array<std::array<quint32, 256>, 8> tables {};
    for (quint32 byte = 0; byte < 256; ++byte) {
        quint32 crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        tables[0][byte] = crc;
    }
    for (quint32 byte = 0; byte < 256; ++byte) {
        for (int slice = 1; slice < 8; ++slice) {
            const quint32 previous = tables[slice - 1][byte];
            tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr auto tables = makeTables();

} // namespace

quint32 crc32(const char *data, qsizetype size, quint32 previous)
{
    quint32 crc = ~previous;
    auto bytes = reinterpret_cast<const unsigned char *>(data);
    while (size >= 8) {
        quint32 low, high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + 4, 4);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
        low = qFromLittleEndian(low);
        high = qFromLittleEndian(high);
#endif
        low ^= crc;
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF]
            ^ tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF]
            ^ tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
        bytes += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = (crc >> 8) ^ tables[0][(crc ^ *bytes++) & 0xFF];
    return ~crc;
}

} // namespace Tillbook
