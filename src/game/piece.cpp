// Piece: the falling piece's rules and timing.
#include "game/piece.h"

#include "game/board.h"
#include "game/playevents.h"
#include "game/playrules.h"
#include "game/shapes.h"
#include "game/wallkicks.h"
#include "gui/colorstextures.h"

// The falling piece is a small grid of cells with a board position, and moves and turns are kept
// only when collides finds room for them. reset spawns it and re-reads the timing from the rules,
// so the constructor binds its references first. update then runs once a frame: gravity, then the
// lock delay, then hard drop, sideways moves and rotation. Both ways of locking end in set, which
// writes the cells into the board and clears rows. What happened is reported through events.
Piece::Piece(Board& board, PlayRules const& rules, PlayEvents& events, PieceType type)
    : rules(rules), events(events), board(board) {
    reset(type);
}

void Piece::reset(PieceType kind) {
    reset(*Shapes::ALL[static_cast<uint32_t>(kind)], kind);
}

void Piece::reset(PieceShape const& newShape, PieceType newType) {
    // A caller may pass this piece's own grid, which then stays in place.
    if (&newShape != &shape) {
        shape = newShape;
    }
    type = newType;
    // Signed: a grid wider than half the board starts left of column 0.
    int const column = static_cast<int>(board.width / 2) - static_cast<int>(shape.size / 2);
    // Both halves round down: on a board 10 wide, a grid of 3 starts at column 5 - 1 = 4 and a
    // grid of 4 at 5 - 2 = 3.
    pos = {static_cast<float>(column), 0.0f};

    fallTimer = 0;
    fallAfter = 1.0;
    // Only zero is special here; with any other value a held soft drop falls one row a frame.
    instantSoftDrop = rules.dropTimer == 0;
    lockTimer = 0;
    lockAfter = 1.0;
    // The rules give milliseconds and the timers count seconds, so 170 becomes 0.17.
    das = rules.das / 1000.0;
    leftHeld = 0;
    rightHeld = 0;
    arr = rules.arr / 1000.0;
    arrTimer = arr;
    rotation = 0;
    // Comes last because collides reads the new grid and position.
    dead = collides(0, 0);
}

// Only filled cells count, so empty edges of the grid may hang outside the board. Space above row
// 0 counts as blocked.
bool Piece::collides(int dx, int dy) const {
    int const baseX = static_cast<int>(pos.x) + dx;
    int const baseY = static_cast<int>(pos.y) + dy;
    for (uint32_t r = 0; r < shape.size; ++r) {
        for (uint32_t c = 0; c < shape.size; ++c) {
            if (!shape.at(r, c)) {
                continue;
            }
            int const x = baseX + static_cast<int>(c);
            int const y = baseY + static_cast<int>(r);
            // The bounds are tested before the cell is read, because Board::at checks nothing.
            if (y < 0 || x < 0 || x >= static_cast<int>(board.width) ||
                y >= static_cast<int>(board.height) ||
                board.at(static_cast<unsigned>(x), static_cast<unsigned>(y)) != PieceType::NONE) {
                return true;
            }
        }
    }
    return false;
}

bool Piece::move(Direction direction) {
    DirectionOffset const d = offsetOf(direction);
    if (collides(d.dx, d.dy)) {
        return false;
    }
    pos.x += d.dx;
    pos.y += d.dy;
    return true;
}

bool Piece::rotate(bool counterClockwise) {
    if (type == PieceType::O) {
        return false;
    }
    uint32_t const r0 = rotation;
    shape.rotate(counterClockwise);
    // Adding 3 steps back by one without going below zero: from 0, counter-clockwise gives 3.
    rotation = (r0 + (counterClockwise ? 3 : 1)) % 4;

    int8_t const* table = type == PieceType::I ? Wallkicks::I : Wallkicks::OTHERS;
    unsigned const t = Wallkicks::changeIndex(r0, counterClockwise);
    for (unsigned k = 0; k < Wallkicks::TESTS; ++k) {
        // Each test takes 16 entries, read as dx, dy pairs: k = 1 and t = 2 read entries 20 and
        // 21. A positive dy moves the piece down.
        int const dx = table[16 * k + 2 * t];
        int const dy = table[16 * k + 2 * t + 1];
        if (!collides(dx, dy)) {
            pos.x += dx;
            pos.y += dy;
            return true;
        }
    }
    shape.rotate(!counterClockwise); // no kick fits: back as it was
    rotation = r0;
    return false;
}

void Piece::set() {
    for (uint32_t r = 0; r < shape.size; ++r) {
        for (uint32_t c = 0; c < shape.size; ++c) {
            if (!shape.at(r, c)) {
                continue;
            }
            int const x = static_cast<int>(pos.x) + static_cast<int>(c);
            int const y = static_cast<int>(pos.y) + static_cast<int>(r);
            if (x >= 0 && y >= 0 && x < static_cast<int>(board.width) &&
                y < static_cast<int>(board.height)) {
                board.at(static_cast<unsigned>(x), static_cast<unsigned>(y)) = type;
            }
        }
    }
    ++board.piecesPlaced;
    // The board keeps a running total, so the rows of this lock are the difference across
    // clearLines.
    uint32_t const before = board.linesCleared;
    board.clearLines();
    events.add(PlayEvents::LOCKED);
    if (board.linesCleared > before) {
        events.add(PlayEvents::ROWS_CLEARED);
        events.rows = board.linesCleared - before;
    }
}

void Piece::drop() {
    // Ends at the floor at the latest, since collides treats rows below the board as blocked.
    while (!collides(0, 1)) {
        pos.y += 1;
    }
}

void Piece::update(double dt, uint32_t keysDown, uint32_t keysHeld) {
    using Action = Keybinds::Action;
    fallTimer += dt;
    bool const softDrop = rules.pressed(keysHeld, Action::SOFT_DROP);
    float const top = pos.y;
    if (instantSoftDrop && softDrop) {
        drop();
        fallTimer = 0;
    } else if (softDrop || fallTimer > fallAfter) {
        // Time beyond the interval is dropped, not carried over.
        fallTimer = 0;
        if (!collides(0, 1)) {
            pos.y += 1;
        }
    }
    if (softDrop && pos.y != top) {
        events.add(PlayEvents::SOFT_DROP_STEP);
    }

    // Before this frame's moves, so sliding or kicking on the ground does not restart it.
    if (collides(0, 1)) {
        lockTimer += dt;
        // Locking ends the frame, so a settled piece can no longer slide or turn. lockTimer keeps
        // its value, which makes locked() true.
        if (lockTimer >= lockAfter) {
            set();
            return;
        }
    } else {
        lockTimer = 0;
    }

    if (rules.pressed(keysDown, Action::HARD_DROP)) {
        drop();
        // Makes locked() true at once, without waiting out the delay.
        lockTimer = lockAfter;
        events.add(PlayEvents::HARD_DROP);
        set();
        return;
    }

    // Letting go drops the whole charge, so the next press waits for das again.
    leftHeld = rules.pressed(keysHeld, Action::LEFT) ? leftHeld + dt : 0;
    rightHeld = rules.pressed(keysHeld, Action::RIGHT) ? rightHeld + dt : 0;
    updateMove(dt, keysDown);

    bool const ccw = rules.pressed(keysDown, Action::ROTATE_CCW);
    if (ccw || rules.pressed(keysDown, Action::ROTATE_CW)) {
        // The O piece has no turn to refuse: it stays as it is, silently.
        if (rotate(ccw)) {
            events.add(PlayEvents::ROTATED);
        } else if (type != PieceType::O) {
            events.add(PlayEvents::ROTATION_REFUSED);
        }
    }
}

void Piece::step(Direction direction) {
    if (move(direction)) {
        events.add(PlayEvents::MOVED);
    }
}

void Piece::repeat(Direction direction, double dt) {
    if (arr == 0) {
        // move returns false at the first obstacle, which ends the loop.
        while (move(direction)) {
            events.add(PlayEvents::MOVED);
        }
        return;
    }
    // With arr 0.05 and frames of 0.02, the timer goes 0.03, 0.01, -0.01 and the third frame
    // steps. It then restarts at the full arr, so there is at most one step a frame.
    arrTimer -= dt;
    if (arrTimer <= 0) {
        step(direction);
        arrTimer = arr;
    }
}

void Piece::updateMove(double dt, uint32_t keysDown) {
    using Action = Keybinds::Action;
    // Left is tested first in every case, so it wins over right.
    if (leftHeld > das) {
        repeat(Direction::LEFT, dt);
    } else if (rules.pressed(keysDown, Action::LEFT)) {
        step(Direction::LEFT);
        // The timer runs down only in repeat, so the first repeat comes one arr after das has
        // passed.
        arrTimer = arr;
    } else if (rightHeld > das) {
        repeat(Direction::RIGHT, dt);
    } else if (rules.pressed(keysDown, Action::RIGHT)) {
        step(Direction::RIGHT);
        arrTimer = arr;
    }
}

void Piece::draw(Vector2<float> origin, unsigned long cellSize) const {
    // Counts the free rows below; on the ground it is 0 and the ghost shares the piece's cells.
    int ghost = 0;
    while (!collides(0, ghost + 1)) {
        ++ghost;
    }
    float const cell = static_cast<float>(cellSize);
    auto const kind = static_cast<unsigned>(type);
    for (uint32_t r = 0; r < shape.size; ++r) {
        for (uint32_t c = 0; c < shape.size; ++c) {
            if (!shape.at(r, c)) {
                continue;
            }
            float const x = origin.x + (pos.x + c) * cell;
            Textures::drawBlock({x, origin.y + (pos.y + r) * cell}, cellSize, kind, false);
            Textures::drawBlock({x, origin.y + (pos.y + ghost + r) * cell}, cellSize, kind, true);
        }
    }
}

// Static, so the parameters shape and type are used, not the members of those names, and no board
// is needed.
void Piece::draw(Vector2<float> origin, unsigned long cellSize, PieceShape const& shape,
                 PieceType type) {
    float const cell = static_cast<float>(cellSize);
    for (uint32_t r = 0; r < shape.size; ++r) {
        for (uint32_t c = 0; c < shape.size; ++c) {
            if (shape.at(r, c)) {
                Textures::drawBlock({origin.x + c * cell, origin.y + r * cell}, cellSize,
                                    static_cast<unsigned>(type), false);
            }
        }
    }
}
