// FLTCOMPARE over ordered, equal and unordered pairs under every code.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "kvtlib1.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const uint16_t kCodes[] = {':', ';', '<', '=', '>', '?'};

struct Pair {
    float x;
    float y;
    // Expected results for the codes ':' ';' '<' '=' '>' '?', in that order.
    int holds[6];
};

const Pair kPairs[] = {
    {1.0f, 2.0f, {1, 1, 1, 0, 0, 0}},
    {-3.5f, -1.25f, {1, 1, 1, 0, 0, 0}},
    {-kInf, kInf, {1, 1, 1, 0, 0, 0}},
    {2.5f, 2.5f, {0, 1, 0, 1, 0, 1}},
    {-0.0f, 0.0f, {0, 1, 0, 1, 0, 1}},
    {kInf, kInf, {0, 1, 0, 1, 0, 1}},
    {3.0f, -1.0f, {1, 0, 0, 0, 1, 1}},
    {1e-45f, 0.0f, {1, 0, 0, 0, 1, 1}},
    // An unordered pair counts as both less and equal.
    {kNaN, 1.0f, {0, 1, 1, 1, 0, 0}},
    {1.0f, kNaN, {0, 1, 1, 1, 0, 0}},
    {kNaN, kNaN, {0, 1, 1, 1, 0, 0}},
    {-kNaN, kInf, {0, 1, 1, 1, 0, 0}},
};

// 1.0f and 0.0f exactly, bit for bit (a -0.0f would compare equal to 0.0f).
uint32_t bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

TEST(FltCompare, EveryCodeOverOrderedEqualAndUnorderedPairs) {
    for (const Pair& pair : kPairs) {
        for (int i = 0; i < 6; ++i) {
            const float result = FLTCOMPARE(kCodes[i], &pair.x, &pair.y);
            EXPECT_EQ(bits(result), bits(pair.holds[i] ? 1.0f : 0.0f))
                << pair.x << " " << static_cast<char>(kCodes[i]) << " " << pair.y;
        }
    }
}

TEST(FltCompare, AnyOtherCodeGivesZeroAndTheWholeWordCounts) {
    const uint16_t others[] = {0x0000, 0x0039, 0x0040, 0x00BC, 0x013D, 0xFF3C, 0x3B3B, 0xFFFF};
    for (const Pair& pair : kPairs) {
        for (uint16_t code : others) {
            EXPECT_EQ(bits(FLTCOMPARE(code, &pair.x, &pair.y)), bits(0.0f))
                << "code 0x" << std::hex << code << " on " << pair.x << ", " << pair.y;
        }
    }
}

}  // namespace
