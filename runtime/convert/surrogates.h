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
#include <utility>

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
// lowest signed values: the smallest lane tells. Adding 0x7800 with signed
// saturation then sets the sign of that lane alone.
inline __m128i flip16(const uint16_t* at) { return _mm_xor_si128(load(at), _mm_set1_epi16(0x5800)); }
// The same move as a rotation (adding 0xA800 modulo 65536): a second
// constant, so that two vectors in a row take theirs from memory.
inline __m128i turn16(const uint16_t* at) {
    return _mm_add_epi16(load(at), _mm_set1_epi16(static_cast<short>(0xA800)));
}
inline bool found16(__m128i low) {
    return (_mm_movemask_epi8(_mm_adds_epi16(low, _mm_set1_epi16(0x7800))) & 0xAAAA) != 0;
}

// Four-byte storage, exactly. A code point is at most 0x10FFFF, so its top
// byte is zero. Read one byte in, the 16-bit lane over its bytes 1 and 2 is
// its bits 8 to 23 (at most 0x10FF), in 0xD8..0xDF exactly for a surrogate;
// the lane between two code points is the next one's low byte above a zero
// byte (a multiple of 256). Packing two such vectors to bytes with unsigned
// saturation keeps 0xD8..0xDF for a surrogate and gives every other lane
// another byte (0 or 0xFF for the lanes between); subtracting 0xD8 modulo
// 256 then moves 0xD8..0xDF, and it alone, to 0..7: the smallest byte
// tells. Adding 0x78 with unsigned saturation then leaves the top bit of
// that byte alone clear.
inline __m128i packed(const char* first, const char* second) {
    return _mm_sub_epi8(_mm_packus_epi16(load(first), load(second)), _mm_set1_epi8(static_cast<char>(0xD8)));
}
// The same move as a flip of the bits of 0xD8, for the same reason as
// turn16.
inline __m128i packed_flip(const char* first, const char* second) {
    return _mm_xor_si128(_mm_packus_epi16(load(first), load(second)), _mm_set1_epi8(static_cast<char>(0xD8)));
}
inline bool found32(__m128i low) {
    return _mm_movemask_epi8(_mm_adds_epu8(low, _mm_set1_epi8(0x78))) != 0xFFFF;
}

// Long storage, a cheaper test that clears most text a block at a time. A
// surrogate is 0xD800..0xDFFF, below -0x2000 as a signed 16-bit lane, and
// so is, of any other code point, only one in 0x8000..0xDFFF (of a plane,
// for the low half of four-byte storage). Where no aligned 16-bit lane of a
// block is that low (its minimum, one instruction a vector, plus 0x2000
// with signed saturation, keeps its sign clear), the block holds no
// surrogate; from a block where one is (text of the scripts coded there),
// the exact test takes over to the end.
constexpr std::ptrdiff_t kBlock = 256;  // bytes
template <int... I>
[[gnu::always_inline]] inline __m128i lowest(const __m128i* at, std::integer_sequence<int, I...>) {
    __m128i low = _mm_load_si128(at);
    ((low = _mm_min_epi16(low, _mm_load_si128(at + 1 + I))), ...);
    return low;
}
[[gnu::always_inline]] inline bool block_is_clear(const char* block) {
    // two chains of eight, each vector an operand of its instruction
    const auto* at = static_cast<const __m128i*>(__builtin_assume_aligned(block, 16));
    __m128i low = _mm_min_epi16(lowest(at, std::make_integer_sequence<int, 7>{}),
                                lowest(at + 8, std::make_integer_sequence<int, 7>{}));
    return (_mm_movemask_epi8(_mm_adds_epi16(low, _mm_set1_epi16(0x2000))) & 0xAAAA) == 0;
}

template <std::ptrdiff_t N>
const char* align_down(const char* at) {
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(at) & ~uintptr_t{N - 1});
}

// The first block of the aligned stretch [block, end) (at least one block
// long) that the cheaper test cannot clear, the last block overlapping the
// one before where the blocks do not divide the stretch; null when it
// clears them all.
[[gnu::always_inline]] inline const char* first_unclear_block(const char* block, const char* end) {
    const char* const last_block = end - kBlock;
    while (block < last_block && block_is_clear(block)) block += kBlock;
    if (block < last_block) return block;
    return block_is_clear(last_block) ? nullptr : last_block;
}

// More than 16 code points of two-byte storage: the first eight and the
// last eight, then those between.
[[gnu::always_inline]] inline bool has_surrogate16_long(const uint16_t* units, std::ptrdiff_t length) {
    const uint16_t* const last = units + length - 8;
    __m128i low = _mm_min_epi16(flip16(units), turn16(last));
    const uint16_t* at = units + 8;
    // from 144 code points on, the blocks of the cheaper test: aligned,
    // from code point 8 or before to the end or just before (at least
    // 2 * 144 - 31 bytes)
    if (length >= 144) {
        const char* const bytes = reinterpret_cast<const char*>(units);
        const char* const block = align_down<16>(bytes + 16);
        const char* const blocks_end = align_down<16>(bytes + 2 * length);
        const char* const unclear = first_unclear_block(block, blocks_end);
        if (unclear == nullptr) return found16(low);
        at = reinterpret_cast<const uint16_t*>(unclear);
    }
    for (; at + 64 <= last; at += 64) {
        __m128i a = _mm_min_epi16(_mm_min_epi16(flip16(at), flip16(at + 8)),
                                  _mm_min_epi16(flip16(at + 16), flip16(at + 24)));
        __m128i b = _mm_min_epi16(_mm_min_epi16(flip16(at + 32), flip16(at + 40)),
                                  _mm_min_epi16(flip16(at + 48), flip16(at + 56)));
        low = _mm_min_epi16(low, _mm_min_epi16(a, b));
    }
    for (; at < last; at += 8) low = _mm_min_epi16(low, flip16(at));
    return found16(low);
}

// More than 16 code points of four-byte storage. The first eight and the
// last eight exactly; the vectors from the end start three bytes into the
// code point before theirs, so that no read passes the last code point
// (their lanes over bytes 1 and 2 are the odd ones). Between them, from 80
// code points on, the aligned blocks that the cheaper test clears (the last
// one overlapping the one before), and exactly from the first block it
// cannot clear to the end.
[[gnu::always_inline]] inline bool has_surrogate32_long(const uint32_t* units, std::ptrdiff_t length) {
    const char* const bytes = reinterpret_cast<const char*>(units);
    const char* const last = bytes + 4 * length - 17;
    __m128i low = _mm_min_epu8(packed(bytes + 1, bytes + 17), packed(last - 16, last));
    // exactly from code point 8: pairs of vectors (32 bytes) that end
    // inside the storage, the rest lies among the last eight
    const char* at = bytes + 33;
    const char* const end = bytes + 4 * length - 15;
    // from 80 code points on, the blocks of the cheaper test: aligned, from
    // code point 8 or before to code point length - 8 or after, inside the
    // storage (at least 4 * 80 - 64 bytes)
    if (length >= 80) {
        const char* const block = align_down<16>(bytes + 32);
        const char* const blocks_end = align_down<16>(bytes + 4 * length - 17);
        const char* const unclear = first_unclear_block(block, blocks_end);
        if (unclear == nullptr) return found32(low);
        at = unclear + 1;
    }
    for (size_t blocks = static_cast<size_t>(bytes + 4 * length - at) / 256; blocks != 0; --blocks, at += 256) {
        __m128i a = _mm_min_epu8(_mm_min_epu8(packed(at, at + 16), packed(at + 32, at + 48)),
                                 _mm_min_epu8(packed(at + 64, at + 80), packed(at + 96, at + 112)));
        __m128i b = _mm_min_epu8(_mm_min_epu8(packed(at + 128, at + 144), packed(at + 160, at + 176)),
                                 _mm_min_epu8(packed(at + 192, at + 208), packed(at + 224, at + 240)));
        low = _mm_min_epu8(_mm_min_epu8(a, b), low);
    }
    for (; at + 16 < end; at += 32) low = _mm_min_epu8(packed(at, at + 16), low);
    return found32(low);
}

// The tests in line, by length (the converter tests the most common
// lengths first): two-byte storage of 8 to 16 code points, four-byte
// storage of 9 to 16 and of 5 to 8 code points.
[[gnu::always_inline]] inline bool has_surrogate16_short(const uint16_t* units, std::ptrdiff_t length) {
    // the first eight and the last eight, overlapping
    return found16(_mm_min_epi16(flip16(units), turn16(units + length - 8)));
}
[[gnu::always_inline]] inline bool has_surrogate32_short(const uint32_t* units, std::ptrdiff_t length) {
    // the first eight and the last eight, overlapping (see
    // has_surrogate32_long)
    const char* const bytes = reinterpret_cast<const char*>(units);
    const char* const end = reinterpret_cast<const char*>(units + length);
    return found32(_mm_min_epu8(packed(bytes + 1, bytes + 17), packed_flip(end - 33, end - 17)));
}
[[gnu::always_inline]] inline bool has_surrogate32_shorter(const uint32_t* units, std::ptrdiff_t length) {
    // the first four and the last four, overlapping
    const char* const bytes = reinterpret_cast<const char*>(units);
    return found32(packed(bytes + 1, reinterpret_cast<const char*>(units + length) - 17));
}

}  // namespace tzsur

#else

namespace tzsur {

// One code point at a time elsewhere.
template <class Unit>
bool any_surrogate(const Unit* units, std::ptrdiff_t length) {
    return fn_first_surrogate(units, length) >= 0;
}
inline bool has_surrogate16_short(const uint16_t* units, std::ptrdiff_t length) { return any_surrogate(units, length); }
inline bool has_surrogate16_long(const uint16_t* units, std::ptrdiff_t length) { return any_surrogate(units, length); }
inline bool has_surrogate32_short(const uint32_t* units, std::ptrdiff_t length) { return any_surrogate(units, length); }
inline bool has_surrogate32_shorter(const uint32_t* units, std::ptrdiff_t length) { return any_surrogate(units, length); }
inline bool has_surrogate32_long(const uint32_t* units, std::ptrdiff_t length) { return any_surrogate(units, length); }

}  // namespace tzsur

#endif

// Whether length is in [low, high], in one comparison.
constexpr bool fn_in_range(std::ptrdiff_t length, std::ptrdiff_t low, std::ptrdiff_t high) {
    return static_cast<size_t>(length - low) <= static_cast<size_t>(high - low);
}

// The tests by length, the most common lengths first: answer(found) for
// up to 16 code points, long_test() beyond (a caller may keep that one out
// of line and return its answer from there).
template <class Answer, class Long>
[[gnu::always_inline]] inline auto fn_scan16(const uint16_t* units, std::ptrdiff_t length, Answer answer, Long long_test) {
    if (fn_in_range(length, 8, 16)) return answer(tzsur::has_surrogate16_short(units, length));
    if (length > 16) return long_test();
    return answer(fn_first_surrogate(units, length) >= 0);
}

template <class Answer, class Long>
[[gnu::always_inline]] inline auto fn_scan32(const uint32_t* units, std::ptrdiff_t length, Answer answer, Long long_test) {
    if (fn_in_range(length, 9, 16)) return answer(tzsur::has_surrogate32_short(units, length));
    if (length > 16) return long_test();
    if (length >= 5) return answer(tzsur::has_surrogate32_shorter(units, length));
    return answer(fn_first_surrogate(units, length) >= 0);
}

inline bool fn_has_surrogate16(const uint16_t* units, std::ptrdiff_t length) {
    return fn_scan16(
        units, length, [](bool found) { return found; },
        [&] { return tzsur::has_surrogate16_long(units, length); });
}

inline bool fn_has_surrogate32(const uint32_t* units, std::ptrdiff_t length) {
    return fn_scan32(
        units, length, [](bool found) { return found; },
        [&] { return tzsur::has_surrogate32_long(units, length); });
}
