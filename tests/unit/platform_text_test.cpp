// System-font text: metrics, parsing into bounded buffers, glyph coverage.
#include <string>
#include <vector>

#include "platform/c2d.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

using testsupport::DeviceTest;

// Measures text without drawing it: a string is parsed into a glyph buffer and its dimensions are
// read back. The size helper does this on the fixture's one buffer, wiping it on each call, so no
// text parsed there earlier may be used afterwards. The tests on full buffers bring their own
// small buffer and follow the returned pointer and the glyph count, and the last test asks the
// font directly by code point.
class PlatformText : public DeviceTest {
protected:
    void TearDown() override { C2D_TextBufDelete(buf); }
    // Width and height of `s` at the given scale.
    std::pair<float, float> size(char const* s, float sx = 1, float sy = 1) {
        // Without this, glyphs from earlier calls would pile up and a later string could be cut
        // short at 256.
        C2D_TextBufClear(buf);
        C2D_Text text;
        C2D_TextParse(&text, buf, s);
        // Negative starting values make the zero width expected for an empty string a real result.
        float w = -1, h = -1;
        C2D_TextGetDimensions(&text, sx, sy, &w, &h);
        return {w, h};
    }
    // Created while the fixture is constructed, before SetUp runs, and released in TearDown.
    C2D_TextBuf buf = C2D_TextBufNew(256);
};

TEST_F(PlatformText, OneLineIsThirtyPixelsHighAndWidthsAdd) {
    auto [w, h] = size("Hello");
    EXPECT_EQ(h, 30.0f);
    EXPECT_GT(w, 30.0f);
    // The equality is exact, so splitting a string must not change its width: nothing is added or
    // taken away between neighbouring glyphs.
    EXPECT_EQ(size("He").first + size("llo").first, w);
    EXPECT_EQ(size("").first, 0.0f);
}

TEST_F(PlatformText, LinesStackAndTheWidestLineCounts) {
    float const widest = size("abcdef").first;
    auto [w, h] = size("ab\nabcdef\nc");
    EXPECT_EQ(w, widest);
    EXPECT_EQ(h, 90.0f);
    // A trailing line break opens a second, empty line, which still counts 30 in height.
    EXPECT_EQ(size("x\n").second, 60.0f);
}

TEST_F(PlatformText, ScaleMultipliesEachAxis) {
    float const w1 = size("ab\nabcdef").first;
    // Different factors reveal swapped axes: two lines of 30 at vertical scale 2 give 120, while
    // the width is halved.
    auto [w, h] = size("ab\nabcdef", 0.5f, 2.0f);
    EXPECT_EQ(w, w1 * 0.5f);
    EXPECT_EQ(h, 120.0f);
}

TEST_F(PlatformText, ButtonGlyphsHaveWidth) {
    for (char const* s : {"\xEE\x80\x80", "\xEE\x81\xB9", "\xEE\x80\x9D", "\xEE\x81\x94"}) {
        EXPECT_GT(size(s).first, 10.0f) << s;
    }
}

TEST_F(PlatformText, ParseStopsWhenTheBufferIsFull) {
    C2D_TextBuf small = C2D_TextBufNew(3);
    C2D_Text text;
    char const* s = "ab\ncdef";
    char const* rest = C2D_TextParse(&text, small, s);
    // The result points at 'd', the first character not stored, so a caller can tell where to
    // resume.
    EXPECT_EQ(rest, s + 4); // a, b, line break (free), c
    EXPECT_EQ(host::glyphsIn(small), 3u);
    float w = 0, h = 0;
    C2D_TextGetDimensions(&text, 1, 1, &w, &h);
    // The c got in after the break, so there are two lines of 30, and "ab" is the wider one.
    EXPECT_EQ(h, 60.0f);
    EXPECT_EQ(w, size("ab").first);

    // A second text in a full buffer gets nothing; growing makes room.
    C2D_Text more;
    // Kept in a variable because the returned pointer is compared with this exact address.
    char const* xy = "xy";
    EXPECT_EQ(C2D_TextParse(&more, small, xy), xy);
    // The returned buffer replaces the old pointer. The three stored glyphs survive, so two more
    // make five.
    small = C2D_TextBufResize(small, 10);
    EXPECT_EQ(C2D_TextParse(&more, small, xy), xy + 2);
    EXPECT_EQ(host::glyphsIn(small), 5u);
    C2D_TextBufClear(small);
    EXPECT_EQ(host::glyphsIn(small), 0u);
    C2D_TextBufDelete(small);
}

TEST_F(PlatformText, FullParseReturnsTheTerminator) {
    C2D_Text text;
    char const* s = "Sprint 40";
    // Nine characters including the space, which takes up a glyph like the others.
    EXPECT_EQ(C2D_TextParse(&text, buf, s), s + 9);
    EXPECT_EQ(host::glyphsIn(buf), 9u);
}

TEST_F(PlatformText, FontCoversTheScriptsAndButtonGlyphs) {
    struct Case {
        char const* name;
        u32 cp;
        bool drawable;
    };
    // The last row expects false, so a lookup that always said yes would fail.
    const std::vector<Case> cases = {
        {"Latin A", 'A', true},
        {"e acute", 0xE9, true},
        {"Cyrillic Zhe", 0x416, true},
        {"Greek omega", 0x3C9, true},
        {"Hiragana a", 0x3042, true},
        {"Katakana a", 0x30A2, true},
        {"Kanji nichi", 0x65E5, true},
        {"button A", 0xE000, true},
        {"button R", 0xE005, true},
        {"touch", 0xE01D, true},
        {"ZL", 0xE054, true},
        {"D-pad right", 0xE07C, true},
        {"unnamed button slot", 0xE040, true},
        {"unassigned plane 16", 0x10FFFD, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(host::fontHasGlyph(c.cp), c.drawable) << c.name;
    }
}

} // namespace
