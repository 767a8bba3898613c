// Text: a positioned, scaled string in the system font, parsed once per change.
#include "gui/text.h"

#include <utility>

#include "game.h"
#include "gui/screensize.h"

namespace {

// Fitting leaves 5 px on each side.
constexpr float FIT_MARGIN = 10.0f;

} // namespace

// The buffer has room for one glyph because parse keeps the existing buffer for an empty string.
// The colour is held as a pointer into the game's theme, so draw uses its present value.
Text::Text()
    : pos{0.0f, 0.0f}, scl{1.0f, 1.0f}, text(""), buf(C2D_TextBufNew(1)),
      colour(&Game::get().getTheme().text) {
    parse();
}

// The buffer is sized from str in the initialiser list, before the body moves str away.
Text::Text(String str, Vector2<float> pos, Vector2<float> scale)
    : pos(pos), scl(scale), buf(C2D_TextBufNew(str.size())), colour(&Game::get().getTheme().text) {
    setText(std::move(str));
}

Text::Text(Text&& other) noexcept
    : pos(other.pos), scl(other.scl), text(std::move(other.text)), buf(other.buf),
      parsed(other.parsed), colour(other.colour) {
    // Only one object may own the buffer; with both handles set, two destructors would delete it.
    other.buf = nullptr;
    other.parsed = C2D_Text{};
}

Text& Text::operator=(Text&& other) noexcept {
    if (this != &other) {
        if (buf) {
            C2D_TextBufDelete(buf);
        }
        pos = other.pos;
        scl = other.scl;
        text = std::move(other.text);
        buf = other.buf;
        parsed = other.parsed;
        colour = other.colour;
        other.buf = nullptr;
        other.parsed = C2D_Text{};
    }
    return *this;
}

Text::~Text() {
    if (buf) {
        C2D_TextBufDelete(buf);
    }
}

void Text::setText(String str) {
    text = std::move(str);
    parse();
}

void Text::copyText(StringView str) {
    text.assign(str);
    parse();
}

void Text::parse() {
    if (buf) {
        // Parsing appends to the buffer, so without this the glyphs of earlier strings would pile
        // up.
        C2D_TextBufClear(buf);
    }
    // One glyph per byte always suffices for UTF-8; an empty string keeps the buffer.
    size_t const bytes = text.size();
    if (bytes > 0) {
        // Resizing can return another handle, so the result must replace the old one. A moved-from
        // text gets a new buffer here.
        buf = buf ? C2D_TextBufResize(buf, bytes) : C2D_TextBufNew(bytes);
    }
    parsed = C2D_Text{};
    if (!buf) {
        return;
    }
    C2D_TextParse(&parsed, buf, text.c_str());
    C2D_TextOptimize(&parsed);
}

void Text::draw(float depth) const {
    if (!buf || text.size() == 0) {
        return;
    }
    C2D_DrawText(&parsed, C2D_WithColor, pos.x, pos.y, depth, scl.x, scl.y, *colour);
}

Vector2<float> Text::getWH() const {
    Vector2<float> wh{0.0f, 0.0f};
    if (buf) {
        C2D_TextGetDimensions(&parsed, scl.x, scl.y, &wh.x, &wh.y);
    }
    return wh;
}

void Text::align(Align placement, Vector2<float> boxPos, Vector2<float> boxSize, bool bottom) {
    Vector2<float> const wh = getWH();
    // A text wider than its box overhangs equally on both sides: in a box at 20 that is 100 wide,
    // a width of 60 gives x = 40, a width of 120 gives x = 10.
    float const x = boxPos.x + (boxSize.x - wh.x) * 0.5f;
    float const y = boxPos.y + (boxSize.y - wh.y) * 0.5f;
    switch (placement) {
    case CENTER:
        pos = {x, y};
        break;
    case CENTER_V:
        pos.y = y;
        break;
    case CENTER_H:
        pos.x = x;
        break;
    case SCREEN_CENTER:
        pos.x = ((bottom ? BOTTOM_SCREEN.x : TOP_SCREEN.x) - wh.x) * 0.5f;
        pos.y = ((bottom ? BOTTOM_SCREEN.y : TOP_SCREEN.y) - wh.y) * 0.5f;
        break;
    default:
        break;
    }
}

void Text::align(Align placement, bool bottom) {
    // The zero box suits SCREEN_CENTER, which ignores it; CENTER would centre the text on the
    // origin.
    align(placement, {0.0f, 0.0f}, {0.0f, 0.0f}, bottom);
}

void Text::scale(float width, float maximum) {
    // getWH multiplies by the current scale, so it is reset first to measure the natural width.
    // With width 110 and a natural width of 200, s is 100 / 200 = 0.5.
    scl = {1.0f, 1.0f};
    float const w = getWH().x;
    // A text of width 0 has no defined fit; it takes the maximum.
    float chosen = maximum;
    if (w > 0.0f) {
        float const s = (width - FIT_MARGIN) / w;
        if (s <= maximum) {
            chosen = s;
        }
    }
    scl = {chosen, chosen};
}
