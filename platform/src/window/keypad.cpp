// The numeric keypad: entry rules, layout, and its picture as draw commands.
#include "window/keypad.h"

#include <array>

#include "core/font.h"

namespace platform {

namespace {

// Both press() and view() switch on the kind, so a new kind needs a case in each.
enum class KeyKind { Digit, Erase, Confirm, Cancel };

// The rectangle is in bottom-screen pixels and serves hit testing, focus moves and drawing alike;
// digit is 0 on keys that type nothing.
struct Key {
    KeyKind kind;
    char digit;
    int x, y, w, h;
};

// Four columns of 70 px and rows of 40 px (4 px apart) under the entry field.
constexpr int COL[] = {12, 86, 160, 234};
// Each row starts 44 px after the last, the key's 40 plus the gap of 4: 62, 106, 150, 194.
constexpr int ROW[] = {62, 106, 150, 194};
constexpr int KW = 70, KH = 40;

// A key's index here is its identity: keyAt() returns it, focus stores it and press() takes it.
// Index 0 has to stay the "1" key, where move() and pressFocused() first show the highlight. The
// confirm key spans two rows and the gap between them, 2 * 40 + 4 = 84 px.
constexpr std::array<Key, 13> KEYS = {{
    {KeyKind::Digit, '1', COL[0], ROW[0], KW, KH},
    {KeyKind::Digit, '2', COL[1], ROW[0], KW, KH},
    {KeyKind::Digit, '3', COL[2], ROW[0], KW, KH},
    {KeyKind::Erase, 0, COL[3], ROW[0], KW, KH},
    {KeyKind::Digit, '4', COL[0], ROW[1], KW, KH},
    {KeyKind::Digit, '5', COL[1], ROW[1], KW, KH},
    {KeyKind::Digit, '6', COL[2], ROW[1], KW, KH},
    {KeyKind::Cancel, 0, COL[3], ROW[1], KW, KH},
    {KeyKind::Digit, '7', COL[0], ROW[2], KW, KH},
    {KeyKind::Digit, '8', COL[1], ROW[2], KW, KH},
    {KeyKind::Digit, '9', COL[2], ROW[2], KW, KH},
    {KeyKind::Confirm, 0, COL[3], ROW[2], KW, 2 * KH + 4},
    {KeyKind::Digit, '0', COL[1], ROW[3], KW, KH},
}};

constexpr u32 VEIL = 0xC0000000;
constexpr u32 PANEL = 0xFF2A2A2A;
constexpr u32 FIELD = 0xFF101010;
constexpr u32 KEY = 0xFF4A4A4A;
constexpr u32 CONFIRM = 0xFF3C8C3C;
constexpr u32 CONFIRM_OFF = 0xFF3A3A3A;
constexpr u32 CANCEL = 0xFF3C3CA0;
constexpr u32 LABEL = 0xFFFFFFFF;
constexpr u32 LABEL_OFF = 0xFF808080;
// The menus' highlight colour, just outside the key.
constexpr u32 HIGHLIGHT = 0xFF20C0FF;
// Gap and thickness add up to the 4 px between keys, so the frame reaches a neighbour's edge
// without covering it.
constexpr float HIGHLIGHT_GAP = 2, HIGHLIGHT_THICKNESS = 2;
// A step across the direction weighs this many steps along it, as in the menus.
constexpr int ACROSS_WEIGHT = 2;

Command rect(float x, float y, float w, float h, u32 color) {
    return rectCommand(x, y, w, h, 0, color);
}

// A text centred in a box (or left-aligned at x when `left`).
void label(TargetList& list, std::string const& s, float x, float y, float w, float h, float scale,
           u32 color, bool left = false) {
    Command c;
    c.kind = CommandKind::Text;
    // Taken before layoutText() adds this text's glyphs to the shared list; the count below is the
    // growth since then.
    c.glyphBegin = u32(list.glyphs.size());
    float width = layoutText(s, list.glyphs) * scale;
    c.glyphCount = u32(list.glyphs.size()) - c.glyphBegin;
    c.sx = c.sy = scale;
    // A text 20 px wide in a 70 px box at x = 12 starts at 12 + 50 / 2 = 37. With `left` set, w
    // plays no part.
    c.x = left ? x : x + (w - width) / 2;
    c.y = y + (h - SystemFont::LINE_HEIGHT * scale) / 2;
    c.color = color;
    list.commands.push_back(c);
}

} // namespace

Keypad::Keypad(SwkbdState const& state)
    : entry(state.initialText),
      maxLength(state.maxTextLength > 0 ? size_t(state.maxTextLength) : 16),
      validation(state.validInput) {
    // A longer initial text loses its tail, so the entry starts within the limit that type() then
    // keeps.
    if (entry.size() > maxLength) {
        entry.resize(maxLength);
    }
}

void Keypad::type(char digit) {
    if (digit >= '0' && digit <= '9' && entry.size() < maxLength) {
        entry += digit;
    }
}

void Keypad::erase() {
    if (!entry.empty()) {
        entry.pop_back();
    }
}

bool Keypad::canConfirm() const {
    // These two modes accept even an empty entry. The others need one character that is not a
    // space, so "" and "  " are refused.
    if (validation == SWKBD_ANYTHING || validation == SWKBD_FIXEDLEN) {
        return true;
    }
    return entry.find_first_not_of(' ') != std::string::npos;
}

Keypad::Outcome Keypad::confirm() {
    return canConfirm() ? Outcome::Confirmed : Outcome::Open;
}

int Keypad::keyAt(int x, int y) {
    for (size_t i = 0; i < KEYS.size(); ++i) {
        Key const& k = KEYS[i];
        // Right and bottom edges are exclusive: "1" covers x from 12 to 81, and 82 to 85 is gap,
        // where no key is hit.
        if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h) {
            return int(i);
        }
    }
    return -1;
}

void Keypad::move(Direction direction) {
    if (focus < 0) {
        focus = 0; // "1", top left
        return;
    }
    Key const& from = KEYS[size_t(focus)];
    // Centres doubled, to stay in whole numbers.
    int const cx = 2 * from.x + from.w, cy = 2 * from.y + from.h;
    // best == focus doubles as "no candidate yet". The focused key itself is at distance 0 and is
    // skipped below, so best cannot return to it.
    int best = focus, bestScore = 0;
    for (size_t i = 0; i < KEYS.size(); ++i) {
        int const dx = 2 * KEYS[i].x + KEYS[i].w - cx, dy = 2 * KEYS[i].y + KEYS[i].h - cy;
        int along = 0, across = 0;
        switch (direction) {
        case Direction::Up:
            // y grows downwards, so up is the negative of dy.
            along = -dy, across = dx;
            break;
        case Direction::Down:
            along = dy, across = dx;
            break;
        case Direction::Left:
            along = -dx, across = dy;
            break;
        case Direction::Right:
            along = dx, across = dy;
            break;
        }
        // Keys level with the focused one or behind it are no candidates; when none is left, the
        // focus stays where it is.
        if (along <= 0) {
            continue;
        }
        // Right from "0", in doubled units: "9" is 148 along and 88 across, 148 + 2 * 88 = 324; OK
        // is 296 along and 44 across, 296 + 2 * 44 = 384. "9" wins. On a tie the earlier key in
        // KEYS is kept.
        int const score = along + ACROSS_WEIGHT * (across < 0 ? -across : across);
        if (best == focus || score < bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    focus = best;
}

Keypad::Outcome Keypad::pressFocused() {
    // The first press only reveals the highlight, so a player never enters a key that was not
    // marked.
    if (focus < 0) {
        focus = 0;
        return Outcome::Open;
    }
    return press(focus);
}

Keypad::Outcome Keypad::press(int key) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (key < 0 || size_t(key) >= KEYS.size()) {
        return Outcome::Open;
    }
    Key const& k = KEYS[size_t(key)];
    switch (k.kind) {
    case KeyKind::Digit:
        type(k.digit);
        return Outcome::Open;
    case KeyKind::Erase:
        erase();
        return Outcome::Open;
    case KeyKind::Confirm:
        return confirm();
    case KeyKind::Cancel:
        return Outcome::Cancelled;
    }
    return Outcome::Open;
}

TargetList Keypad::view() const {
    TargetList list;
    list.screen = GFX_BOTTOM;
    // Order matters from here on: veil, panel, field, then keys and labels, each meant to lie over
    // what came before.
    list.commands.push_back(rect(0, 0, 320, 240, VEIL));
    list.commands.push_back(rect(6, 4, 308, 234, PANEL));
    list.commands.push_back(rect(12, 10, 296, 44, FIELD));
    label(list, entry, 22, 10, 0, 44, 1.0f, LABEL, true);
    label(list, std::to_string(entry.size()) + "/" + std::to_string(maxLength), 252, 10, 52, 44,
          0.5f, LABEL_OFF);
    // The erase symbol, U+232B, is used only if the font has it; its UTF-8 bytes are spelled out
    // below.
    bool const eraseGlyph = SystemFont::get().has(0x232B);
    for (Key const& k : KEYS) {
        u32 fill = KEY, text = LABEL;
        // For a key without a digit this is a single NUL character, which its case below must
        // replace.
        std::string caption(1, k.digit);
        float scale = 0.8f;
        switch (k.kind) {
        case KeyKind::Digit:
            break;
        case KeyKind::Erase:
            caption = eraseGlyph ? "\xE2\x8C\xAB" : "Del";
            break;
        case KeyKind::Confirm:
            caption = "OK";
            // The same test confirm() applies, so the key looks enabled exactly when pressing it
            // would be accepted.
            fill = canConfirm() ? CONFIRM : CONFIRM_OFF;
            text = canConfirm() ? LABEL : LABEL_OFF;
            break;
        case KeyKind::Cancel:
            caption = "Cancel";
            scale = 0.6f;
            fill = CANCEL;
            break;
        }
        list.commands.push_back(rect(float(k.x), float(k.y), float(k.w), float(k.h), fill));
        label(list, caption, float(k.x), float(k.y), float(k.w), float(k.h), scale, text);
    }
    if (focus >= 0) {
        Key const& k = KEYS[size_t(focus)];
        float const g = HIGHLIGHT_GAP, t = HIGHLIGHT_THICKNESS;
        // For "1" at (12, 62) the frame starts at (8, 58) and measures 78 × 48. The side bars run
        // between the top and bottom ones, so no corner is painted twice.
        float const x = float(k.x) - g - t, y = float(k.y) - g - t;
        float const w = float(k.w) + 2 * (g + t), h = float(k.h) + 2 * (g + t);
        list.commands.push_back(rect(x, y, w, t, HIGHLIGHT));
        list.commands.push_back(rect(x, y + h - t, w, t, HIGHLIGHT));
        list.commands.push_back(rect(x, y + t, t, h - 2 * t, HIGHLIGHT));
        list.commands.push_back(rect(x + w - t, y + t, t, h - 2 * t, HIGHLIGHT));
    }
    return list;
}

} // namespace platform
