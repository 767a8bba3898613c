// The queue of pieces to come: first in, first out through many takes and refills, and a
// full queue that refuses more rather than overwrite.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/piecequeue.h"

namespace {

PieceType kind(unsigned i) {
    return PieceType(i % PIECE_KIND_COUNT);
}

TEST(PieceQueue, TakesInTheOrderAddedAcrossRefills) {
    PieceQueue queue;
    std::deque<PieceType> expected;
    unsigned next = 0;
    // Refill by a bag whenever fewer than five are left, as a game does, for many bags.
    for (int take = 0; take < 200; ++take) {
        while (queue.size() < 5) {
            for (unsigned k = 0; k < PIECE_KIND_COUNT; ++k, ++next) {
                ASSERT_TRUE(queue.push_back(kind(next * 3 + next / 7)));
                expected.push_back(kind(next * 3 + next / 7));
            }
        }
        ASSERT_EQ(queue.size(), expected.size());
        EXPECT_TRUE(std::equal(queue.begin(), queue.end(), expected.begin(), expected.end()));
        for (size_t i = 0; i < queue.size(); ++i) {
            EXPECT_EQ(queue[i], expected[i]);
        }
        EXPECT_EQ(queue.front(), expected.front());
        queue.pop_front();
        expected.pop_front();
    }
}

TEST(PieceQueue, FullRefusesAndEmptyPopIsHarmless) {
    PieceQueue queue;
    queue.pop_front();
    EXPECT_TRUE(queue.empty());
    for (size_t i = 0; i < PieceQueue::CAPACITY; ++i) {
        ASSERT_TRUE(queue.push_back(kind(unsigned(i))));
    }
    EXPECT_FALSE(queue.push_back(PieceType::T));
    ASSERT_EQ(queue.size(), PieceQueue::CAPACITY);
    EXPECT_EQ(queue[PieceQueue::CAPACITY - 1], kind(unsigned(PieceQueue::CAPACITY - 1)));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.begin(), queue.end());
}

TEST(PieceQueue, EqualByContentOnly) {
    PieceQueue a, b;
    for (PieceType t : {PieceType::S, PieceType::I, PieceType::Z}) {
        a.push_back(t);
    }
    // Same pieces reached through a take: the spare slot's old value does not count.
    for (PieceType t : {PieceType::O, PieceType::S, PieceType::I, PieceType::Z}) {
        b.push_back(t);
    }
    EXPECT_FALSE(a == b);
    b.pop_front();
    EXPECT_TRUE(a == b);
    b.pop_front();
    EXPECT_FALSE(a == b);
}

} // namespace
