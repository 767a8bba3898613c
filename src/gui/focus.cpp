// Focus: a highlighted widget for players without a touch screen. A direction shows it and
// then moves it to the nearest widget that way; confirm (A) taps it at its centre.
#include "gui/focus.h"

#include <cmath>

#include "gui/gui.h"

namespace {

// Bright amber (0xAABBGGRR), unlike any colour of the theme.
constexpr uint32_t HIGHLIGHT = 0xFF20C0FF;
constexpr float THICKNESS = 2.0f;
// Buttons draw their outline this far outside their box.
constexpr float OUTLINE = 2.0f;
// A step across the direction weighs this many steps along it.
constexpr float ACROSS_WEIGHT = 2.0f;

Vector2<float> centre(Focus::Box const& box) {
    return {box.pos.x + box.size.x * 0.5f, box.pos.y + box.size.y * 0.5f};
}

struct Move {
    uint32_t keys;
    Focus::Direction direction;
};
constexpr Move MOVES[] = {
    {KEY_UP, Focus::Direction::UP},
    {KEY_DOWN, Focus::Direction::DOWN},
    {KEY_LEFT, Focus::Direction::LEFT},
    {KEY_RIGHT, Focus::Direction::RIGHT},
};

} // namespace

int Focus::nearest(std::span<Box const> boxes, int from, Direction direction) {
    if (from < 0 || size_t(from) >= boxes.size()) {
        return from;
    }
    Vector2<float> const c = centre(boxes[size_t(from)]);
    int best = from;
    float bestScore = 0.0f;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Vector2<float> const d{centre(boxes[i]).x - c.x, centre(boxes[i]).y - c.y};
        float along = 0.0f, across = 0.0f;
        switch (direction) {
        case Direction::UP:
            along = -d.y, across = d.x;
            break;
        case Direction::DOWN:
            along = d.y, across = d.x;
            break;
        case Direction::LEFT:
            along = -d.x, across = d.y;
            break;
        case Direction::RIGHT:
            along = d.x, across = d.y;
            break;
        }
        if (along <= 0.0f) {
            continue;
        }
        float const score = along + ACROSS_WEIGHT * std::fabs(across);
        if (best == from || score < bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

int Focus::first(std::span<Box const> boxes) {
    int best = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
        Box const& b = boxes[i];
        if (best < 0 || b.pos.y < boxes[size_t(best)].pos.y ||
            (b.pos.y == boxes[size_t(best)].pos.y && b.pos.x < boxes[size_t(best)].pos.x)) {
            best = int(i);
        }
    }
    return best;
}

int Focus::update(std::span<Box const> boxes, uint32_t down, bool touched) {
    if (touched || (down & KEY_TOUCH) != 0 || boxes.empty()) {
        index = -1;
        return -1;
    }
    if (index >= int(boxes.size())) {
        index = -1;
    }
    if (directions) {
        for (Move const& move : MOVES) {
            if ((down & move.keys) == 0) {
                continue;
            }
            index = index < 0 ? first(boxes) : nearest(boxes, index, move.direction);
            return -1;
        }
    }
    if ((down & CONFIRM) == 0) {
        return -1;
    }
    if (index < 0) {
        // Confirm before any direction only shows where it would act.
        index = directions ? first(boxes) : -1;
        return -1;
    }
    return index;
}

void Focus::draw(Box const& box) {
    float const gap = OUTLINE;
    GUI::drawOutline({box.pos.x - gap, box.pos.y - gap},
                     {box.size.x + 2 * gap, box.size.y + 2 * gap}, THICKNESS, HIGHLIGHT, 1.0f);
}
