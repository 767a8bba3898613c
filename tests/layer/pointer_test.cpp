// The keyboard and controller players' pointer: when it shows, how it moves, when it
// touches, and that its cursor leaves the picture as it was.
#include "window/pointer.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Pointer;
using platform::PointerDrive;

// Drives a Pointer as a window would, one PointerDrive for each update(), and checks its position,
// visibility and touch. keys() and stick() each fill in one kind of input and leave the rest at
// the defaults. The last test draws the cursor into a plain byte buffer and has undraw() put back
// what was there.
PointerDrive keys(int x, int y, bool tap = false) {
    PointerDrive d;
    d.keyX = x;
    d.keyY = y;
    d.tap = tap;
    return d;
}

PointerDrive stick(float x, float y) {
    PointerDrive d;
    d.stickX = x;
    d.stickY = y;
    return d;
}

TEST(Pointer, ShowsOnlyOnceDrivenAndHidesForTheMouse) {
    Pointer p;
    p.update(PointerDrive{});
    p.update(stick(0.2f, -0.1f)); // inside the dead zone
    EXPECT_FALSE(p.visible());
    EXPECT_FALSE(p.takeChanged());
    p.update(keys(1, 0));
    // Being driven raises the changed flag, and takeChanged() clears it as it reads it, so the
    // second call gives false.
    EXPECT_TRUE(p.visible());
    EXPECT_TRUE(p.takeChanged());
    EXPECT_FALSE(p.takeChanged());
    // A tap without movement is enough to touch; hide() must end that touch as well.
    p.update(keys(0, 0, true));
    EXPECT_TRUE(p.touching());
    p.hide();
    EXPECT_FALSE(p.visible());
    EXPECT_FALSE(p.touching());
    EXPECT_TRUE(p.takeChanged());
}

TEST(Pointer, KeysMoveStepByStepThenFaster) {
    Pointer p;
    int const x0 = p.x(), y0 = p.y();
    p.update(keys(-1, 1));
    EXPECT_EQ(p.x(), x0 - int(Pointer::KEY_SPEED));
    EXPECT_EQ(p.y(), y0 + int(Pointer::KEY_SPEED));
    // Starts at 1 because the update above was already the first held step. After KEY_FAST_AFTER
    // of them, the next one must move at the fast speed.
    for (int i = 1; i < Pointer::KEY_FAST_AFTER; ++i) {
        p.update(keys(0, 1));
    }
    int const before = p.y();
    p.update(keys(0, 1));
    EXPECT_EQ(p.y(), before + int(Pointer::KEY_FAST_SPEED));
    // Letting go starts over at the slow speed.
    p.update(keys(0, 0));
    int const again = p.y();
    p.update(keys(0, -1));
    EXPECT_EQ(p.y(), again - int(Pointer::KEY_SPEED));
}

TEST(Pointer, StickSpeedGrowsWithThePushAndStopsAtTheEdges) {
    Pointer full, half;
    int const x0 = full.x();
    full.update(stick(1, 0));
    half.update(stick(0.6f, 0));
    EXPECT_EQ(full.x(), x0 + int(Pointer::STICK_SPEED));
    EXPECT_GT(half.x(), x0);
    // Speed is not simply proportional to the push: that would carry a 0.6 push 60% of the full
    // distance, but it must stay under half.
    EXPECT_LT(half.x() - x0, (full.x() - x0) / 2);
    // Enough updates to run into the corner, where the position must stop at the last pixel, not
    // one past it.
    for (int i = 0; i < 200; ++i) {
        full.update(stick(1, 1));
    }
    EXPECT_EQ(full.x(), Pointer::SCREEN_W - 1);
    EXPECT_EQ(full.y(), Pointer::SCREEN_H - 1);
    for (int i = 0; i < 200; ++i) {
        full.update(stick(-1, -1));
    }
    EXPECT_EQ(full.x(), 0);
    EXPECT_EQ(full.y(), 0);
}

TEST(Pointer, CursorIsDrawnOnTheBottomScreenAndTakenAwayWhole) {
    // The picture has four bytes a pixel, and the bottom screen starts at (40, 240). Its last
    // pixel is (359, 479), so 40 columns of picture remain to its right, where a cursor not cut
    // off would show.
    constexpr int W = 400, H = 480, OX = 40, OY = 240;
    std::vector<unsigned char> picture(W * H * 4);
    for (size_t i = 0; i < picture.size(); ++i) {
        // Neighbouring pixels get different bytes, so restoring a flat colour or the wrong pixels
        // would be noticed.
        picture[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    const std::vector<unsigned char> before = picture;
    Pointer p;
    p.draw(picture, W, OX, OY);
    EXPECT_EQ(picture, before) << "hidden: nothing drawn";
    // At the bottom-right corner the cursor is cut off at the bottom screen's edges.
    for (int i = 0; i < 200; ++i) {
        p.update(stick(1, 1));
    }
    p.draw(picture, W, OX, OY);
    auto pixel = [&](int x, int y) {
        const size_t at = (size_t(y) * W + size_t(x)) * 4;
        return std::vector<unsigned char>(picture.begin() + long(at),
                                          picture.begin() + long(at) + 4);
    };
    EXPECT_EQ(pixel(OX + 319, OY + 239), (std::vector<unsigned char>{0, 0, 0, 255})) << "the tip";
    size_t changed = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const size_t at = (size_t(y) * W + size_t(x)) * 4;
            if (std::equal(picture.begin() + long(at), picture.begin() + long(at) + 4,
                           before.begin() + long(at))) {
                continue;
            }
            ++changed;
            // With the tip in the corner, the rest of the cursor falls outside the bottom screen,
            // so only that pixel may differ.
            EXPECT_TRUE(x == OX + 319 && y == OY + 239) << x << "," << y;
        }
    }
    EXPECT_EQ(changed, 1u);
    // undraw() is given neither position nor width, so the pointer has to remember from draw()
    // what it covered and where.
    p.undraw(picture);
    EXPECT_EQ(picture, before);
}

} // namespace
