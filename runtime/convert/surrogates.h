// The search for surrogate code points (U+D800 to U+DFFF) in the two- and
// four-byte storage of a str, which no UTF-16 text can stand for. Plain
// memory in, no interpreter calls, so that it can be tested on its own.
//
// Most strings hold none: fn_has_surrogate16/32 only tell whether one is
// there, on x86-64 with vector instructions, reading only the code points'
// own bytes; fn_first_surrogate finds the position, one code point at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>  // SSE2: every x86-64 has it
#define TZ_SURROGATES_SSE2 1
#endif

template <class Unit>
constexpr bool fn_is_surrogate(Unit unit) {
    return static_cast<Unit>(unit & static_cast<Unit>(~Unit{0x7FF})) == Unit{0xD800};
}

// The position of the first surrogate among length code points, or -1.
template <class Unit>
std::ptrdiff_t fn_first_surrogate(const Unit* units, std::ptrdiff_t length) {
    for (std::ptrdiff_t i = 0; i < length; ++i)
        if (fn_is_surrogate(units[i])) return i;
    return -1;
}

#ifdef TZ_SURROGATES_SSE2

namespace tzsur {

inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

// Two-byte storage, eight code points a vector. Flipping bits 11, 12 and 14
// moves the block 0xD800..0xDFFF, and it alone, to 0x8000..0x87FF, the
// lowest signed values: the smallest lane tells.
inline __m128i flip16(const uint16_t* at) { return _mm_xor_si128(load(at), _mm_set1_epi16(0x5800)); }

// Four-byte storage. A code point is at most 0x10FFFF, so its top byte is
// zero. Read one byte in, the 16-bit lane over its bytes 1 and 2 is its bits
// 8 to 23 (at most 0x10FF), in 0xD8..0xDF exactly for a surrogate; the lane
// between two code points is the next one's low byte above a zero byte (a
// multiple of 256). Packing two such vectors to bytes with unsigned
// saturation keeps 0xD8..0xDF for a surrogate and gives every other lane
// another byte (0 or 0xFF for the lanes between); subtracting 0xD8 modulo
// 256 then moves 0xD8..0xDF, and it alone, to 0..7: the smallest byte
// tells.
inline __m128i packed(const char* first, const char* second) {
    return _mm_sub_epi8(_mm_packus_epi16(load(first), load(second)), _mm_set1_epi8(static_cast<char>(0xD8)));
}

}  // namespace tzsur

[[gnu::always_inline]] inline bool fn_has_surrogate16(const uint16_t* units, std::ptrdiff_t length) {
    using namespace tzsur;
    if (length < 8) return fn_first_surrogate(units, length) >= 0;
    // The first eight and the last eight (overlapping when fewer than 16),
    // then those between.
    const uint16_t* const last = units + length - 8;
    __m128i low = _mm_min_epi16(flip16(units), flip16(last));
    if (length > 16) {
        const uint16_t* at = units + 8;
        for (; at + 64 <= last; at += 64) {
            __m128i a = _mm_min_epi16(_mm_min_epi16(flip16(at), flip16(at + 8)),
                                      _mm_min_epi16(flip16(at + 16), flip16(at + 24)));
            __m128i b = _mm_min_epi16(_mm_min_epi16(flip16(at + 32), flip16(at + 40)),
                                      _mm_min_epi16(flip16(at + 48), flip16(at + 56)));
            low = _mm_min_epi16(low, _mm_min_epi16(a, b));
        }
        for (; at < last; at += 8) low = _mm_min_epi16(low, flip16(at));
    }
    return _mm_movemask_epi8(_mm_cmplt_epi16(low, _mm_set1_epi16(static_cast<short>(0x8800)))) != 0;
}

[[gnu::always_inline]] inline bool fn_has_surrogate32(const uint32_t* units, std::ptrdiff_t length) {
    using namespace tzsur;
    if (length < 5) return fn_first_surrogate(units, length) >= 0;
    // The first four and the last four, then the next four and the four
    // before the last, then those between. The vectors from the end start
    // three bytes into the code point before theirs, so that no read passes
    // the last code point: their lanes over bytes 1 and 2 are the odd ones.
    // A vector starting before end ends inside the storage.
    const char* const bytes = reinterpret_cast<const char*>(units);
    const char* const last = bytes + 4 * length - 17;
    __m128i low = packed(bytes + 1, last);
    if (length > 8) {
        low = _mm_min_epu8(packed(bytes + 17, last - 16), low);
        if (length > 16) {
            const char* const end = bytes + 4 * length - 15;
            const char* at = bytes + 33;
            for (; at + 240 < end; at += 256) {
                __m128i a = _mm_min_epu8(_mm_min_epu8(packed(at, at + 16), packed(at + 32, at + 48)),
                                         _mm_min_epu8(packed(at + 64, at + 80), packed(at + 96, at + 112)));
                __m128i b = _mm_min_epu8(_mm_min_epu8(packed(at + 128, at + 144), packed(at + 160, at + 176)),
                                         _mm_min_epu8(packed(at + 192, at + 208), packed(at + 224, at + 240)));
                low = _mm_min_epu8(_mm_min_epu8(a, b), low);
            }
            // what a last single vector would hold lies among the last eight
            for (; at + 16 < end; at += 32) low = _mm_min_epu8(packed(at, at + 16), low);
        }
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(7)), low)) != 0;
}

#else

inline bool fn_has_surrogate16(const uint16_t* units, std::ptrdiff_t length) {
    return fn_first_surrogate(units, length) >= 0;
}

inline bool fn_has_surrogate32(const uint32_t* units, std::ptrdiff_t length) {
    return fn_first_surrogate(units, length) >= 0;
}

#endif
