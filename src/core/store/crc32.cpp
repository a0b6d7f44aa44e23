#include "crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TILLBOOK_CRC32_CARRYLESS 1
#endif

namespace Tillbook {

namespace {

// Slicing-by-8 tables: eight bytes per step, for short inputs, tails and processors without a
// carry-less multiplication.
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

// Continues the running (not inverted) remainder `crc` over `size` bytes.
quint32 crc32Tables(quint32 crc, const unsigned char *bytes, qsizetype size)
{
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
    return crc;
}

#ifdef TILLBOOK_CRC32_CARRYLESS

// Below this the tables are as fast as folding.
constexpr qsizetype carrylessMinimum = 64;

#define TILLBOOK_CARRYLESS_TARGET __attribute__((target("pclmul,sse4.1")))

TILLBOOK_CARRYLESS_TARGET inline __m128i load(const unsigned char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// Moves `value` 128 or 512 bits further (by the constants) and adds the next 16 bytes: the
// low half times the low constant, the high half times the high one.
TILLBOOK_CARRYLESS_TARGET inline __m128i fold(__m128i value, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(value, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(value, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Folds four 16-byte lanes with carry-less multiplication and reduces them to the remainder
// (Gopal et al., "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ", with the
// bit-reflected constants of polynomial 0x04C11DB7). `size` is at least 64 and a multiple of 16;
// `crc` is the running remainder. Opening a box checks every byte of the file in one sequential
// pass, where this is several times faster than the tables.
TILLBOOK_CARRYLESS_TARGET quint32 crc32Carryless(quint32 crc, const unsigned char *bytes,
                                                 qsizetype size)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i polynomial = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i lane1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(int(crc)));
    __m128i lane2 = load(bytes + 16);
    __m128i lane3 = load(bytes + 32);
    __m128i lane4 = load(bytes + 48);
    bytes += 64;
    size -= 64;
    while (size >= 64) {
        lane1 = fold(lane1, k1k2, load(bytes));
        lane2 = fold(lane2, k1k2, load(bytes + 16));
        lane3 = fold(lane3, k1k2, load(bytes + 32));
        lane4 = fold(lane4, k1k2, load(bytes + 48));
        bytes += 64;
        size -= 64;
    }
    __m128i folded = fold(lane1, k3k4, lane2);
    folded = fold(folded, k3k4, lane3);
    folded = fold(folded, k3k4, lane4);
    while (size >= 16) {
        folded = fold(folded, k3k4, load(bytes));
        bytes += 16;
        size -= 16;
    }

    // 128 bits to 64, then 64 to 32 bits by Barrett reduction.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i value
        = _mm_xor_si128(_mm_srli_si128(folded, 8), _mm_clmulepi64_si128(folded, k3k4, 0x10));
    value = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(value, mask32), k5, 0x00),
                          _mm_srli_si128(value, 4));
    __m128i reduced = _mm_clmulepi64_si128(_mm_and_si128(value, mask32), polynomial, 0x10);
    reduced = _mm_clmulepi64_si128(_mm_and_si128(reduced, mask32), polynomial, 0x00);
    return quint32(_mm_extract_epi32(_mm_xor_si128(value, reduced), 1));
}

bool hasCarryless()
{
    static const bool supported
        = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

} // namespace

quint32 crc32(const char *data, qsizetype size, quint32 previous)
{
    quint32 crc = ~previous;
    auto bytes = reinterpret_cast<const unsigned char *>(data);
#ifdef TILLBOOK_CRC32_CARRYLESS
    if (size >= carrylessMinimum && hasCarryless()) {
        const qsizetype folded = size & ~qsizetype(15);
        crc = crc32Carryless(crc, bytes, folded);
        bytes += folded;
        size -= folded;
    }
#endif
    return ~crc32Tables(crc, bytes, size);
}

} // namespace Tillbook
