// Piece: the falling piece — spawning, collision, moves, kicks, timing, locking, drawing.
#pragma once

#include <cstdint>

#include "game/direction.h"
#include "game/pieceshape.h"
#include "game/piecetype.h"
#include "util/vector2.h"

class Board;
struct PlayEvents;
struct PlayRules;

class Piece {
public:
    // Binds the board, the rules it is played under and where it reports what it does,
    // and spawns a piece of the kind.
    Piece(Board& board, PlayRules const& rules, PlayEvents& events, PieceType type);
    Piece(Piece const&) = delete;
    Piece& operator=(Piece const&) = delete;

    // Spawns a piece of the kind in its spawn orientation.
    void reset(PieceType kind);
    // Spawns a piece of the kind with the given grid; re-reads das, arr and dropTimer.
    void reset(PieceShape const& shape, PieceType type);

    // Whether the blocks, moved by (dx, dy), would leave the board or overlap a block.
    bool collides(int dx, int dy) const;
    // One step if it does not collide; true when the piece moved.
    bool move(Direction direction);
    // A quarter turn with wall kicks; when every test collides nothing changes. True when
    // it turned.
    bool rotate(bool counterClockwise);
    // Writes the blocks into the board, counts the piece and clears full rows.
    void set();

    // One frame: gravity, soft and hard drop, lock delay, sideways moves, rotation.
    // keysDown is the mask of buttons newly pressed this frame, keysHeld of those held.
    void update(double dt, uint32_t keysDown, uint32_t keysHeld);
    // The sideways part of update (delayed auto shift and auto repeat, left first).
    void updateMove(double dt, uint32_t keysDown);

    // The ghost and the piece on a board whose top-left corner is at origin.
    void draw(Vector2<float> origin, unsigned long cellSize) const;
    // Any shape with its top-left cell at origin, in the looks of the kind; no ghost.
    static void draw(Vector2<float> origin, unsigned long cellSize, PieceShape const& shape,
                     PieceType type);

    // True once the piece has rested for the lock delay (set has been called).
    bool locked() const { return lockTimer >= lockAfter; }

    PlayRules const& rules;
    PlayEvents& events;
    Board& board;
    PieceType type = PieceType::NONE;
    // Board column and row of the grid's top-left cell; whole numbers.
    Vector2<float> pos{0.0f, 0.0f};
    // 0 spawn, 1 clockwise, 2 half turn, 3 counter-clockwise.
    uint32_t rotation = 0;
    PieceShape shape;
    double fallTimer = 0;
    double fallAfter = 1.0;
    bool instantSoftDrop = false;
    double lockTimer = 0;
    double lockAfter = 1.0;
    double das = 0;
    double leftHeld = 0;
    double rightHeld = 0;
    double arr = 0;
    // Time left until the next auto-repeat step; shared by both directions.
    double arrTimer = 0;
    // The piece overlapped something when it appeared.
    bool dead = false;

private:
    // Moves down while the next row is free.
    void drop();
    // Auto repeat for a charged key: to the wall when arr is 0, else one step per arr.
    void repeat(Direction direction, double dt);
    // A sideways step, reported when taken.
    void step(Direction direction);
};
