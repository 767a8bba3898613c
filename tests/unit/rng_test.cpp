// The piece generator: the pcg32_fast step, the unbiased bounded draw and the bags.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "game/round.h"

namespace {

// pcg32_fast: state' = state * 6364136223846793005 mod 2^64, and the output, from the old
// state, is the low 32 bits of (old ^ (old >> 22)) >> (22 + (old >> 61)).
TEST(Rng, FirstOutputsFromStateThree) {
    uint64_t state = 3;
    // old = 3: (3 ^ 0) >> (22 + 0) = 0.
    EXPECT_EQ(Round::nextRandom(state), 0u);
    // 3 * 6364136223846793005 = 19092408671540379015; minus 2^64 (18446744073709551616)
    // leaves 645664597830827399 = 0x08F5DC87E5C07D87.
    EXPECT_EQ(state, 645664597830827399ull);
    // Its top three bits are 0, so the shift is 22: old >> 22 = 0x23D7721F97,
    // old ^ that = 0x08F5DCA432B26210, >> 22 = 0x23D77290CA, low 32 bits 0xD77290CA.
    EXPECT_EQ(Round::nextRandom(state), 0xD77290CAu);
    // The next ones, from an independent implementation of the same definition.
    uint32_t const more[] = {1032979711u, 444187077u, 2403179369u, 2398813245u};
    for (uint32_t expected : more) {
        EXPECT_EQ(Round::nextRandom(state), expected);
    }
}

TEST(Rng, StatesWithTheTopBitsSetShiftFurther) {
    // old >> 61 = 7, so the shift is 29: old ^ (old >> 22) = 0xE000038000000000,
    // >> 29 = 0x700001C00, low 32 bits 0x1C00.
    uint64_t state = 0xE000000000000000ull;
    EXPECT_EQ(Round::nextRandom(state), 0x1C00u);
    // Only the low hex digit of the multiplier (0xD) reaches the top digit here: 0xE * 0xD
    // = 0xB6, so the new state is 0x6 followed by zeros.
    EXPECT_EQ(state, 0x6000000000000000ull);
}

TEST(Rng, BoundedDrawRejectsTheBiasedLowValues) {
    // Below 7: threshold (2^32 - 7) mod 7 = 4. From state 3 the first output is 0, which
    // is rejected; the second, 0xD77290CA, gives 0xD77290CA mod 7.
    uint64_t state = 3;
    EXPECT_EQ(Round::boundedRandom(state, 7), 0xD77290CAu % 7);
    EXPECT_EQ(state, 0x391EC9E604AF09BBull); // two steps taken
    // Below 1 is always 0 and takes one step (threshold 0).
    state = 3;
    EXPECT_EQ(Round::boundedRandom(state, 1), 0u);
    EXPECT_EQ(state, 645664597830827399ull);
}

std::string letters(std::array<PieceType, 7> const& bag) {
    std::string out;
    for (PieceType type : bag) {
        out += "IOLJSTZ"[static_cast<unsigned>(type)];
    }
    return out;
}

TEST(Rng, BagsFromAFixedSeed) {
    // Computed with an independent implementation of the draw and the shuffle.
    uint64_t state = 3;
    EXPECT_EQ(letters(Round::newBag(state)), "ZSITLOJ");
    EXPECT_EQ(letters(Round::newBag(state)), "JSLIOZT");
    EXPECT_EQ(letters(Round::newBag(state)), "JTOLIZS");
}

TEST(Rng, EveryBagHoldsEachKindOnceAndOrdersVary) {
    uint64_t state = 0x123456789ull | 3;
    std::array<int, 7> firstCounts{};
    for (int b = 0; b < 7000; ++b) {
        std::array<PieceType, 7> bag = Round::newBag(state);
        std::string l = letters(bag);
        std::sort(l.begin(), l.end());
        ASSERT_EQ(l, "IJLOSTZ") << "bag " << b;
        ++firstCounts[static_cast<unsigned>(bag[0])];
    }
    // Each kind leads about 1000 of the 7000 bags.
    for (int count : firstCounts) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
}

} // namespace
