// Direction: the four single-cell moves of the falling piece.
#pragma once

#include <cstdint>

enum class Direction : uint32_t {
    LEFT = 0,
    RIGHT = 1,
    UP = 2,
    DOWN = 3,
};

struct DirectionOffset {
    int dx;
    int dy;
};

// The offset a move applies; any value outside the four moves applies none.
constexpr DirectionOffset offsetOf(Direction direction) {
    switch (direction) {
    case Direction::LEFT:
        return {-1, 0};
    case Direction::RIGHT:
        return {1, 0};
    case Direction::UP:
        return {0, -1};
    case Direction::DOWN:
        return {0, 1};
    }
    return {0, 0};
}
