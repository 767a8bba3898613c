// Repainting only what changed gives the picture a full redraw gives: a long session of
// menus and play drawn both ways, compared after every frame.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/device.h"
#include "game.h"
#include "platform/hid.h"
#include "platform/host.h"
#include "platform/testhooks.h"
#include "render/canvas.h"
#include "states/mainmenu.h"
#include "support/drawlog.h"
#include "support/support.h"

namespace {

using platform::Box;
using platform::Canvas;
using testsupport::stepFrame;

class CanvasUpdate : public testsupport::DeviceTest {
protected:
    // Both canvases take the frame just ended; false (with where) when they differ.
    void compare(long frame) {
        platform::Frame const& f = platform::Device::get().lastFrame();
        compare(frame, f.top, f.bottom);
    }
    void compare(long frame, platform::TargetList const& top, platform::TargetList const& bottom) {
        full.draw(top);
        full.draw(bottom);
        partial.update(top);
        partial.update(bottom);
        long area = 0;
        for (Box const& b : partial.changed()) {
            area += long(b.x1 - b.x0) * (b.y1 - b.y0);
        }
        partial.forgetChanged();
        repainted += area;
        if (area < long(platform::CANVAS_W) * platform::CANVAS_H / 4) {
            ++smallFrames;
        }
        auto const& a = full.pixels();
        auto const& b = partial.pixels();
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                size_t const px = i / 4;
                ADD_FAILURE() << "frame " << frame << ": pixel (" << px % platform::CANVAS_W << ", "
                              << px / platform::CANVAS_W << ") channel " << i % 4 << " is "
                              << int(b[i]) << ", a full redraw gives " << int(a[i]);
                differed = true;
                return;
            }
        }
    }
    void step(long& frame, unsigned held = 0, bool touched = false, unsigned short x = 0,
              unsigned short y = 0) {
        stepFrame(held, 1.0 / 60, touched, x, y);
        compare(frame++);
    }
    // Touch and lift on the button captioned by `key`, when the last frame shows it.
    void tap(long& frame, char const* key) {
        auto const log = host::lastFrameLog();
        if (!testsupport::showsCaption(log, testsupport::caption(key), "bottom")) {
            return;
        }
        testsupport::Touch const at =
            testsupport::centre(testsupport::buttonBox(log, testsupport::caption(key)));
        step(frame, 0, true, static_cast<unsigned short>(at.x), static_cast<unsigned short>(at.y));
        step(frame);
    }
    Canvas full, partial;
    long repainted = 0, smallFrames = 0;
    bool differed = false;
};

TEST_F(CanvasUpdate, ALongSessionRepaintsToTheFullRedrawsPicture) {
    Game::get().setState(std::make_unique<MainMenu>(), false, false);
    std::mt19937 random(22);
    unsigned const keys[] = {
        0,     KEY_DLEFT, KEY_DRIGHT, KEY_DDOWN, KEY_DUP,   KEY_A,      KEY_B,
        KEY_X, KEY_Y,     KEY_L,      KEY_R,     KEY_START, KEY_SELECT, KEY_DLEFT | KEY_A};
    long frame = 0;
    // Play a few games from the menus: an endless one and a sprint, keys pressed at random.
    for (char const* mode : {"modeselect.normal", "modeselect.sprint"}) {
        for (int i = 0; i < 20 && !differed; ++i) {
            step(frame);
        }
        tap(frame, "mainmenu.play");
        tap(frame, mode);
        tap(frame, "sprintselect.forty");
        for (int i = 0; i < 200 && !differed; ++i) {
            unsigned const held = keys[random() % std::size(keys)];
            for (int hold = int(random() % 6); hold >= 0 && !differed; --hold) {
                step(frame, held == KEY_START || held == KEY_SELECT ? 0 : held);
            }
        }
        Game::get().setState(std::make_unique<MainMenu>(), false, false);
    }
    // Then taps anywhere on the bottom screen: every menu the taps reach.
    for (int i = 0; i < 500 && !differed; ++i) {
        if (i == 250) {
            partial.setGlyphSet(1); // another set of glyphs: everything repaints
        }
        bool const touched = random() % 3 == 0;
        auto const x = static_cast<unsigned short>(random() % 320);
        auto const y = static_cast<unsigned short>(random() % 240);
        step(frame, random() % 4 == 0 ? keys[random() % std::size(keys)] & ~KEY_START : 0, touched,
             x, y);
        Game::get().exit = false;
    }
    EXPECT_FALSE(differed);
    // The partial path was taken: most frames repaint a small part of the canvas.
    EXPECT_GT(smallFrames, frame / 2) << "of " << frame << " frames";
    EXPECT_LT(repainted, frame * long(platform::CANVAS_W) * platform::CANVAS_H / 4);
}

// A cleared bottom screen with one text, its glyphs at the given pen positions and lines.
platform::TargetList textScreen(std::vector<platform::GlyphRef> const& glyphs, float sx, float sy) {
    platform::TargetList list{GFX_BOTTOM, {}, glyphs};
    platform::Command clear;
    clear.kind = platform::CommandKind::Clear;
    clear.color = 0xFF1F1514;
    list.commands.push_back(clear);
    platform::Command text;
    text.kind = platform::CommandKind::Text;
    text.x = 20;
    text.y = 30;
    text.sx = sx;
    text.sy = sy;
    text.color = 0xFFE6E6E6;
    text.glyphCount = u32(glyphs.size());
    list.commands.push_back(text);
    return list;
}

// A text that changes in some of its glyphs repaints where the old ones were as well as
// where the new ones are.
TEST_F(CanvasUpdate, ATextChangedInPlacesLeavesNoneOfItsOldGlyphs) {
    using G = platform::GlyphRef;
    struct Case {
        char const* name;
        std::vector<G> before, after;
    };
    Case const cases[] = {
        {"a wide glyph becomes a narrow one",
         {{'1', 0, 0}, {'W', 14, 0}},
         {{'1', 0, 0}, {'i', 14, 0}}},
        {"a narrow glyph becomes a wide one",
         {{'i', 0, 0}, {'1', 14, 0}},
         {{'W', 0, 0}, {'1', 14, 0}}},
        {"a glyph moves along its line", {{'8', 0, 0}, {'8', 14, 0}}, {{'8', 0, 0}, {'8', 30, 0}}},
        {"a glyph moves to the next line",
         {{'8', 0, 0}, {'8', 14, 0}},
         {{'8', 0, 0}, {'8', 14, 1}}},
        {"one glyph more", {{'8', 0, 0}}, {{'8', 0, 0}, {'W', 14, 0}}},
    };
    platform::TargetList const top{GFX_TOP, {}, {}};
    long frame = 0;
    for (float scale : {1.0f, 1.5f}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            compare(frame++, top, textScreen(c.before, scale, scale));
            compare(frame++, top, textScreen(c.after, scale, scale));
            EXPECT_FALSE(differed);
            differed = false;
        }
    }
}

// A glyph's coverage kept from an earlier frame and copied is what a canvas that never
// drew it samples: kept coverage is told apart by glyph, size, place and scale.
TEST_F(CanvasUpdate, AGlyphSampledBeforeLooksAsOneSampledAfresh) {
    using G = platform::GlyphRef;
    struct Shown {
        std::vector<G> glyphs;
        float sx, sy;
    };
    Shown const frames[] = {
        {{{'1', 0, 0}, {'2', 14, 0}}, 1, 1},       {{{'1', 0, 0}, {'3', 14, 0}}, 1, 1},
        {{{'1', 0, 0}, {'2', 14.25f, 0}}, 1, 1}, // a quarter of a pixel along
        {{{'1', 0, 0}, {'2', 14, 0}}, 1, 1.5f},  // rasterised taller, drawn as wide
        {{{'1', 0, 0}, {'2', 14, 0}}, 1.5f, 1.5f}, {{{'1', 0, 0}, {'2', 14, 0}}, 1, 1},
    };
    platform::TargetList const top{GFX_TOP, {}, {}};
    long frame = 0;
    for (Shown const& shown : frames) {
        full = Canvas(); // samples everything afresh
        compare(frame++, top, textScreen(shown.glyphs, shown.sx, shown.sy));
    }
    EXPECT_FALSE(differed);
}

} // namespace
