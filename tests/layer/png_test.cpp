// The screenshots' PNG writer: what it writes reads back, through the tests' own decoder,
// as exactly the pixels it was given, and a picture it cannot write is reported.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "render/png.h"
#include "support/picture.h"
#include "support/support.h"

namespace {

using platform::CANVAS_H;
using platform::CANVAS_W;

// GoogleTest builds a new fixture for each test, so each test has its own `dir`, while the cases
// looped over inside one test share it.
class Png : public ::testing::Test {
protected:
    // Every byte random: colours and alphas of all values, and rows that hardly compress.
    static std::vector<u8> noise(size_t size, unsigned seed) {
        // The fixed seed gives the same bytes on every run, so a failing pixel can be reproduced.
        std::mt19937 random(seed);
        std::vector<u8> out(size);
        for (u8& b : out) {
            b = u8(random());
        }
        return out;
    }
    // `bytes` written as a file, decoded: its R, G, B, A bytes, or a failure.
    ::testing::AssertionResult readsBackAs(std::vector<char> const& bytes, int width, int height,
                                           std::vector<u8> const& expected) {
        std::string const path = dir / "shot.png";
        testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
        testsupport::Picture picture(path);
        if (!picture.ok()) {
            return ::testing::AssertionFailure() << "does not decode";
        }
        // Sizes are compared before any pixel, because the loop below indexes both pictures by the
        // expected width and height.
        if (picture.width() != width || picture.height() != height) {
            return ::testing::AssertionFailure() << picture.width() << "x" << picture.height();
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                u32 const c = picture.at(x, y);
                // Rows are packed without padding, four bytes a pixel: at width 37, pixel (2, 1)
                // starts at byte (37 + 2) * 4 = 156.
                u8 const* e = &expected[(size_t(y) * width + x) * 4];
                // Compares the bytes as they lie in memory, so `at` has to return a value whose
                // first byte is R and last is A.
                if (std::memcmp(&c, e, 4) != 0) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") differs";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    testsupport::TempDir dir;
};

TEST_F(Png, PicturesReadBackAsTheirExactPixels) {
    struct Case {
        char const* name;
        int width, height;
        bool flat; // one colour throughout, which compresses to almost nothing
    };
    Case const cases[] = {
        {"one pixel", 1, 1, false},
        {"a canvas of noise", CANVAS_W, CANVAS_H, false},
        {"a flat canvas", CANVAS_W, CANVAS_H, true},
        {"odd sides", 37, 3, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> pixels = noise(size_t(c.width) * c.height * 4, 7);
        if (c.flat) {
            for (size_t i = 0; i < pixels.size(); ++i) {
                // Spreads the first pixel over the rest: byte 5 takes byte 1, byte 10 takes byte
                // 2. Bytes 0 to 3 are copied onto themselves, so the source stays intact.
                pixels[i] = pixels[i % 4];
            }
        }
        std::vector<char> bytes;
        ASSERT_TRUE(platform::encodePng(pixels.data(), c.width, c.height, bytes));
        EXPECT_TRUE(readsBackAs(bytes, c.width, c.height, pixels));
    }
}

TEST_F(Png, TheCanvasSavesAsComposedOverBlack) {
    platform::Canvas canvas;
    canvas.pixels() = noise(canvas.pixels().size(), 11);
    std::vector<u8> composed(canvas.pixels().size());
    // The expected picture comes from the canvas's own composeRows over all rows, so this checks
    // that savePng writes what that method yields.
    canvas.composeRows(composed.data(), 0, CANVAS_H);

    std::string const path = dir / "canvas.png";
    ASSERT_TRUE(canvas.savePng(path));
    std::string const file = testsupport::readFile(path);
    EXPECT_TRUE(
        readsBackAs(std::vector<char>(file.begin(), file.end()), CANVAS_W, CANVAS_H, composed));
}

TEST_F(Png, WhatCannotBeWrittenIsReported) {
    std::vector<char> bytes;
    // A real pixel backs the pointer, leaving the zero side as the only reason to refuse.
    u8 const pixel[4] = {};
    EXPECT_FALSE(platform::encodePng(pixel, 0, 1, bytes));
    EXPECT_FALSE(platform::encodePng(pixel, 1, 0, bytes));

    platform::Canvas const canvas;
    // Nothing creates the folder "missing", so the file cannot be opened; savePng has to return
    // false without making the folder itself.
    std::string const path = dir / "missing/canvas.png";
    EXPECT_FALSE(canvas.savePng(path));
    EXPECT_FALSE(testsupport::fileExists(path));
}

} // namespace
