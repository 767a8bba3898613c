// Textures: the block sprite sheet, the flat block colours and the shared block drawing rule.
#pragma once

#include <cstdint>

#include "platform/c2d.h"
#include "util/single.h"
#include "util/vector2.h"

class Textures {
public:
    // The block image of a piece type (0..6, PieceType order). Loads the sheet on first use.
    static C2D_Image get(unsigned type);
    // Solid or ghost colour of a piece type.
    static uint32_t getColor(unsigned type, bool ghost);
    // Whether "romfs:/gfx/sprites.t3x" loaded; loads it on first use like get.
    static bool loaded();
    // Draws one block cell at pos (depth 0.5): the image (ghost: tinted with GHOST) when
    // the useTextures setting is on and the sheet loaded, else a flat cell in getColor.
    // Types outside 0..6 (NONE, INVALID) draw nothing.
    static void drawBlock(Vector2<float> pos, unsigned cellSize, unsigned type, bool ghost);

    // Image tint for ghost blocks: every corner 0x64000000, blend 0.0 (alpha 100 of 255).
    // Filled in when the shared object is created (the first get).
    static C2D_ImageTint GHOST;

    // The fourteen flat colours: seven solid in PieceType order, then seven ghost.
    class DefaultColors {
    public:
        DefaultColors();
        uint32_t get(unsigned type, bool ghost) const;

    private:
        uint32_t colors[14];
    };

    Textures(Textures const&) = delete;
    Textures& operator=(Textures const&) = delete;

private:
    friend class SingleOf<Textures>;
    Textures();
    ~Textures();
    static Textures& instance();
    // The sheet loaded and holds all seven images.
    bool complete() const;

    C2D_SpriteSheet sheet = nullptr;
    C2D_Image images[7]{};
    bool usable = false; // complete(), found once: it is asked for every block drawn
};
