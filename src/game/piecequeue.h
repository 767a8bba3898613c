// PieceQueue: the pieces to come, front first, in storage of its own: taking a piece and
// adding a bag move a few values and never touch the heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/piecetype.h"

class PieceQueue {
public:
    // The most it holds: a bag added when fewer than a preview's worth are left.
    static constexpr size_t CAPACITY = 16;

    using const_iterator = PieceType const*;
    using iterator = const_iterator;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    PieceType front() const { return items[0]; }
    PieceType operator[](size_t i) const { return items[i]; }
    const_iterator begin() const { return items.data(); }
    const_iterator end() const { return items.data() + count; }

    // False, and nothing added, when full.
    bool push_back(PieceType type);
    void pop_front();
    void clear() { count = 0; }

    bool operator==(PieceQueue const& other) const;

private:
    std::array<PieceType, CAPACITY> items{};
    size_t count = 0;
};
