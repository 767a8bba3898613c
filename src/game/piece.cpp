// Piece: the falling piece's rules and timing.
#include "game/piece.h"

#include "game.h"
#include "game/board.h"
#include "game/shapes.h"
#include "game/wallkicks.h"
#include "gui/colorstextures.h"
#include "platform/hid.h"

Piece::Piece(Board& board, PieceType type) : game(Game::get()), board(board) {
    reset(type);
}

void Piece::reset(PieceType kind) {
    reset(*Shapes::ALL[static_cast<uint32_t>(kind)], kind);
}

void Piece::reset(PieceShape const& newShape, PieceType newType) {
    if (&newShape != &shape) {
        shape = newShape;
    }
    type = newType;
    // Signed: a grid wider than half the board starts left of column 0.
    int const column = static_cast<int>(board.width / 2) - static_cast<int>(shape.size / 2);
    pos = {static_cast<float>(column), 0.0f};

    BaseConfig const& config = game.getPlayConfig();
    if (config.useTextures) {
        image = Textures::get(static_cast<unsigned>(type));
    }
    fallTimer = 0;
    fallAfter = 1.0;
    instantSoftDrop = config.dropTimer == 0;
    lockTimer = 0;
    lockAfter = 1.0;
    das = config.das / 1000.0;
    leftHeld = 0;
    rightHeld = 0;
    arr = config.arr / 1000.0;
    arrTimer = arr;
    rotation = 0;
    dead = collides(0, 0);
}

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

void Piece::rotate(bool counterClockwise) {
    if (type == PieceType::O) {
        return;
    }
    PieceShape const before = shape;
    uint32_t const r0 = rotation;
    shape = shape.rotated(counterClockwise);
    rotation = (r0 + (counterClockwise ? 3 : 1)) % 4;

    int8_t const* table = type == PieceType::I ? Wallkicks::I : Wallkicks::OTHERS;
    unsigned const t = Wallkicks::changeIndex(r0, counterClockwise);
    for (unsigned k = 0; k < Wallkicks::TESTS; ++k) {
        int const dx = table[16 * k + 2 * t];
        int const dy = table[16 * k + 2 * t + 1];
        if (!collides(dx, dy)) {
            pos.x += dx;
            pos.y += dy;
            return;
        }
    }
    shape = before;
    rotation = r0;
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
    board.clearLines();
}

void Piece::drop() {
    while (!collides(0, 1)) {
        pos.y += 1;
    }
}

void Piece::update(double dt, unsigned long keysDown) {
    using Action = Keybinds::Action;
    unsigned long const held = hidKeysHeld();

    fallTimer += dt;
    bool const softDrop = game.isPressed(held, Action::SOFT_DROP);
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

    // Before this frame's moves, so sliding or kicking on the ground does not restart it.
    if (collides(0, 1)) {
        lockTimer += dt;
        if (lockTimer >= lockAfter) {
            set();
            return;
        }
    } else {
        lockTimer = 0;
    }

    if (game.isPressed(keysDown, Action::HARD_DROP)) {
        drop();
        lockTimer = lockAfter;
        set();
        return;
    }

    leftHeld = game.isPressed(held, Action::LEFT) ? leftHeld + dt : 0;
    rightHeld = game.isPressed(held, Action::RIGHT) ? rightHeld + dt : 0;
    updateMove(dt, keysDown);

    if (game.isPressed(keysDown, Action::ROTATE_CCW)) {
        rotate(true);
    } else if (game.isPressed(keysDown, Action::ROTATE_CW)) {
        rotate(false);
    }
}

void Piece::repeat(Direction direction, double dt) {
    if (arr == 0) {
        while (move(direction)) {
        }
        return;
    }
    arrTimer -= dt;
    if (arrTimer <= 0) {
        move(direction);
        arrTimer = arr;
    }
}

void Piece::updateMove(double dt, unsigned long keysDown) {
    using Action = Keybinds::Action;
    // Left is tested first in every case, so it wins over right.
    if (leftHeld > das) {
        repeat(Direction::LEFT, dt);
    } else if (game.isPressed(keysDown, Action::LEFT)) {
        move(Direction::LEFT);
        arrTimer = arr;
    } else if (rightHeld > das) {
        repeat(Direction::RIGHT, dt);
    } else if (game.isPressed(keysDown, Action::RIGHT)) {
        move(Direction::RIGHT);
        arrTimer = arr;
    }
}

void Piece::draw(Vector2<float> origin, unsigned long cellSize) const {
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
