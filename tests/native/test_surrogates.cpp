// The search for surrogate code points in two- and four-byte storage: the
// vector test against the search one code point at a time, on buffers of
// every length up to a few blocks, at every start alignment, with a lone
// surrogate at every position, in content the cheaper blockwise test of
// four-byte storage clears and in content it cannot, and never reading
// outside the buffer (each one ends where its allocation does, for the
// address sanitizer).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/convert/surrogates.h"

namespace {

template <class Unit>
bool has_surrogate(const Unit* units, std::ptrdiff_t length) {
    if constexpr (sizeof(Unit) == 2)
        return fn_has_surrogate16(units, length);
    else
        return fn_has_surrogate32(units, length);
}

// Code points that are no surrogates, the ones next to the range and, in
// four-byte storage, those whose low 16 or middle bits look like one.
template <class Unit>
std::vector<Unit> fillers() {
    std::vector<Unit> values = {0x0000, 0x0041, 0x00D8, 0x00DF, 0xD7FF, 0xE000, 0xE0D8, 0xFFFF};
    if constexpr (sizeof(Unit) == 4) {
        for (uint32_t value : {0x10000u, 0x1D800u, 0x1DFFFu, 0x2D8D8u, 0x10D800u, 0x10DFFFu, 0x10FFFFu, 0xD8D8D8u & 0x10FFFFu})
            values.push_back(value);
    }
    return values;
}

// Code points none of whose aligned 16-bit halves is in 0x8000..0xDFFF:
// content the blockwise test of long four-byte storage clears without the
// exact one.
template <class Unit>
std::vector<Unit> clear_fillers() {
    std::vector<Unit> values = {0x0000, 0x0041, 0x00D8, 0x00DF, 0x7FFF, 0xE000, 0xE0D8, 0xFFFF};
    if constexpr (sizeof(Unit) == 4) {
        for (uint32_t value : {0x10000u, 0x1F600u, 0x2E0D8u, 0x7FD8u, 0x10FFFFu}) values.push_back(value);
    }
    return values;
}

constexpr uint16_t kSurrogates[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xDA5A};

// A buffer of length code points starting offset units into an allocation
// that ends with it.
template <class Unit>
struct Buffer {
    std::vector<Unit> storage;
    Unit* units;
    Buffer(std::ptrdiff_t offset, std::ptrdiff_t length, Unit filler)
        : storage(static_cast<size_t>(offset + length), filler), units(storage.data() + offset) {}
};

template <class Unit>
void check_every_position(std::ptrdiff_t max_length, const std::vector<Unit>& filler_values) {
    for (std::ptrdiff_t length = 0; length <= max_length; ++length) {
        for (std::ptrdiff_t offset = 0; offset < static_cast<std::ptrdiff_t>(16 / sizeof(Unit)); ++offset) {
            Unit filler = filler_values[static_cast<size_t>(length + offset) % filler_values.size()];
            Buffer<Unit> buffer(offset, length, filler);
            // mixed content without a surrogate
            for (std::ptrdiff_t i = 0; i < length; ++i)
                buffer.units[i] = filler_values[static_cast<size_t>(i * 7 + offset) % filler_values.size()];
            ASSERT_FALSE(has_surrogate(buffer.units, length)) << "length " << length << " offset " << offset;
            ASSERT_EQ(fn_first_surrogate(buffer.units, length), -1);
            for (std::ptrdiff_t position = 0; position < length; ++position) {
                Unit kept = buffer.units[position];
                buffer.units[position] = kSurrogates[static_cast<size_t>(position) % std::size(kSurrogates)];
                ASSERT_TRUE(has_surrogate(buffer.units, length))
                    << "length " << length << " offset " << offset << " position " << position;
                ASSERT_EQ(fn_first_surrogate(buffer.units, length), position);
                buffer.units[position] = kept;
            }
        }
    }
}

TEST(SurrogateScan, TwoByteStorageEveryPositionAndAlignment) {
    check_every_position<uint16_t>(200, fillers<uint16_t>());
    check_every_position<uint16_t>(200, clear_fillers<uint16_t>());
}

TEST(SurrogateScan, FourByteStorageEveryPositionAndAlignment) {
    check_every_position<uint32_t>(200, fillers<uint32_t>());
    check_every_position<uint32_t>(200, clear_fillers<uint32_t>());
}

// Long storage: blocks the cheaper test clears, then one it cannot (a code
// point, or in four-byte storage the low half of one, in 0x8000..0xDFFF),
// after which the exact test runs to the end; a surrogate before, in or
// after that block is found.
template <class Unit>
void check_after_an_unclear_block(Unit filler, std::initializer_list<uint32_t> unclear_values) {
    for (std::ptrdiff_t length : {72, 80, 150, 160, 333}) {
        for (std::ptrdiff_t offset = 0; offset < static_cast<std::ptrdiff_t>(16 / sizeof(Unit)); ++offset) {
            Buffer<Unit> buffer(offset, length, filler);
            for (uint32_t unclear : unclear_values) {
                for (std::ptrdiff_t at = 0; at < length; at += 13) {
                    buffer.units[at] = static_cast<Unit>(unclear);
                    ASSERT_FALSE(has_surrogate(buffer.units, length)) << "length " << length << " at " << at;
                    for (std::ptrdiff_t position = 0; position < length; ++position) {
                        if (position == at) continue;
                        buffer.units[position] = 0xDC00;
                        ASSERT_TRUE(has_surrogate(buffer.units, length))
                            << "length " << length << " offset " << offset << " at " << at << " position " << position;
                        buffer.units[position] = filler;
                    }
                    buffer.units[at] = filler;
                }
            }
        }
    }
}

TEST(SurrogateScan, TwoByteStorageAfterABlockTheCheaperTestCannotClear) {
    check_after_an_unclear_block<uint16_t>(0x00E9, {0x8000, 0xD7FF});
}

TEST(SurrogateScan, FourByteStorageAfterABlockTheCheaperTestCannotClear) {
    check_after_an_unclear_block<uint32_t>(0x1F600, {0x8000, 0xD7FF, 0x1D800, 0x10DFFF});
}

// Long buffers: a surrogate near every block boundary of the vector loops
// and at the last positions, the first of two found first.
template <class Unit>
void check_block_boundaries() {
    for (std::ptrdiff_t length : {255, 256, 257, 1000, 4099}) {
        Buffer<Unit> buffer(1, length, Unit{0x00E9});
        ASSERT_FALSE(has_surrogate(buffer.units, length));
        for (std::ptrdiff_t block = 0; block <= length; block += 8) {
            for (std::ptrdiff_t position = block - 1; position <= block + 1; ++position) {
                if (position < 0 || position >= length) continue;
                buffer.units[position] = 0xDFFF;
                buffer.units[length - 1] = 0xD800;
                ASSERT_TRUE(has_surrogate(buffer.units, length)) << "length " << length << " position " << position;
                ASSERT_EQ(fn_first_surrogate(buffer.units, length), position);
                buffer.units[position] = 0x00E9;
                buffer.units[length - 1] = 0x00E9;
            }
        }
    }
}

TEST(SurrogateScan, TwoByteStorageBlockBoundaries) { check_block_boundaries<uint16_t>(); }

TEST(SurrogateScan, FourByteStorageBlockBoundaries) { check_block_boundaries<uint32_t>(); }

// Every surrogate value is found, and none of the code points around the
// range, in a short and in a long buffer.
template <class Unit>
void check_every_value() {
    for (std::ptrdiff_t length : {9, 100}) {
        Buffer<Unit> buffer(0, length, Unit{0x0041});
        for (uint32_t value = 0xD000; value < 0xE800; ++value) {
            buffer.units[length / 2] = static_cast<Unit>(value);
            const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
            ASSERT_EQ(has_surrogate(buffer.units, length), surrogate) << std::hex << value;
        }
        if constexpr (sizeof(Unit) == 4) {
            for (uint32_t plane = 1; plane <= 0x10; ++plane) {  // the same low bits in another plane
                buffer.units[length / 2] = (plane << 16) | 0xDABC;
                ASSERT_FALSE(has_surrogate(buffer.units, length)) << std::hex << buffer.units[length / 2];
            }
        }
    }
}

TEST(SurrogateScan, TwoByteStorageEveryValue) { check_every_value<uint16_t>(); }

TEST(SurrogateScan, FourByteStorageEveryValue) { check_every_value<uint32_t>(); }

}  // namespace
