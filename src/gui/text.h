// Text: a positioned, scaled string in the system font, parsed once per change.
#pragma once

#include <cstdint>

#include "platform/c2d.h"
#include "util/string.h"
#include "util/vector2.h"

class Text {
public:
    // Placements for align; the values are fixed.
    enum Align : unsigned {
        CENTER = 0,        // both axes, inside the box
        CENTER_V = 1,      // vertically inside the box; x unchanged
        CENTER_H = 2,      // horizontally inside the box; y unchanged
        SCREEN_CENTER = 3, // both axes on the whole screen; the box is ignored
    };

    // Empty text at (0, 0), scale (1, 1).
    Text();
    Text(String text, Vector2<float> pos = {0.0f, 0.0f}, Vector2<float> scale = {1.0f, 1.0f});
    // A move leaves the source without a glyph buffer; it then draws nothing.
    Text(Text&& other) noexcept;
    Text& operator=(Text&& other) noexcept;
    Text(Text const&) = delete;
    Text& operator=(Text const&) = delete;
    ~Text();

    // Replaces the string and parses it again.
    void setText(String text);
    // The same with a copy of these bytes, kept in the text's own buffer: a text changed
    // every frame allocates nothing once its buffers are large enough.
    void copyText(StringView text);
    // Top-left corner at the position, in the theme's text colour as it is now.
    void draw(float depth) const;

    // Places the text in the box (or on the top/bottom screen for SCREEN_CENTER).
    // Other values leave the position unchanged.
    void align(Align placement, Vector2<float> boxPos, Vector2<float> boxSize, bool bottom);
    void align(Align placement, bool bottom);
    // Uniform scale that fits the text into width with 5 px margins, at most maximum.
    void scale(float width, float maximum);

    void setX(float x) { pos.x = x; }
    void setY(float y) { pos.y = y; }
    float getX() const { return pos.x; }
    float getY() const { return pos.y; }
    void setPos(Vector2<float> p) { pos = p; }
    void setScale(Vector2<float> s) { scl = s; }
    Vector2<float> getScale() const { return scl; }
    // Width and height in pixels at the current scale.
    Vector2<float> getWH() const;
    String const& getText() const { return text; }

private:
    void parse();

    Vector2<float> pos;
    Vector2<float> scl;
    String text;
    C2D_TextBuf buf = nullptr;
    C2D_Text parsed{};
    // The theme's text colour; a pointer so that moves can rebind it.
    uint32_t const* colour;
};
