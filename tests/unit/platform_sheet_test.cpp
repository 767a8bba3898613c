// Loading .t3x sprite sheets: valid files load, anything malformed gives null.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/c2d.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

using testsupport::DeviceTest;

// Builds sprite sheets in memory, writes them to the test's sdmc folder and loads them through
// their device path. Integers are stored low byte first by put32 and put16, and sheet() joins them
// into a 12-byte header of magic, version and count, followed by each image's width, height and
// pixels. Its default arguments describe a consistent file, so a malformed case overrides a single
// field or edits the finished bytes. A load yields either a sheet that has to be freed or null.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += char((v >> (8 * i)) & 0xFF);
    }
}
// For 1025, which is 0x0401, this appends 01 and then 04.
void put16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// A sheet with images of the given sizes; the header's count and dimensions are written
// as given so malformed variants can be built too.
std::string sheet(std::vector<std::pair<uint32_t, uint32_t>> const& sizes,
                  uint32_t count = UINT32_MAX, char const* magic = "BT3X", uint32_t version = 1) {
    std::string out(magic, 4);
    put32(out, version);
    // UINT32_MAX stands for "use the real number of images", so that value itself cannot be
    // written as a false count.
    put32(out, count == UINT32_MAX ? uint32_t(sizes.size()) : count);
    for (auto [w, h] : sizes) {
        // Sizes are cut to 16 bits here but used in full for the pixel bytes, so keep them below
        // 65536.
        put16(out, uint16_t(w));
        put16(out, uint16_t(h));
        // Four bytes per pixel, so 3x5 adds 60. The cast makes the product size_t wide; a zero
        // side adds no pixels and leaves only the dimensions.
        out.append(size_t(w) * h * 4, '\x7F');
    }
    return out;
}

class PlatformSheet : public DeviceTest {};

TEST_F(PlatformSheet, ValidSheetGivesImagesByIndex) {
    // The 3x5 image would expose swapped sides, and 1024 is the largest width accepted.
    testsupport::writeFile(sd / "ok.t3x", sheet({{11, 11}, {3, 5}, {1024, 1}}));
    C2D_SpriteSheet s = C2D_SpriteSheetLoad("sdmc:/ok.t3x");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(C2D_SpriteSheetCount(s), 3u);
    C2D_Image img = C2D_SpriteSheetGetImage(s, 1);
    EXPECT_EQ(img.sheet, s);
    EXPECT_EQ(img.index, 1u);
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 5);
    // Index 3 is one past the end. Images are returned by value, so a null sheet inside one marks
    // the failure.
    EXPECT_EQ(C2D_SpriteSheetGetImage(s, 3).sheet, nullptr);
    C2D_SpriteSheetFree(s);
}

TEST_F(PlatformSheet, MalformedFilesGiveNull) {
    struct Case {
        char const* name;
        std::string bytes;
    };
    std::string truncated = sheet({{2, 2}, {2, 2}});
    // The full file is 12 + 2 * (4 + 16) = 52 bytes; this leaves 51, one short of the last pixel.
    truncated.pop_back();
    std::string trailing = sheet({{2, 2}}) + "x";
    std::string headerOnly = sheet({}, 1);
    // The oversized 1025 cases carry all their pixel bytes, so only the size limit can refuse
    // them. The last case is 16 bytes long but claims 65535x65535 pixels.
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"short header", std::string("BT3X\x01\x00", 6)},
        {"bad magic", sheet({{2, 2}}, UINT32_MAX, "BT3Y")},
        {"version 2", sheet({{2, 2}}, UINT32_MAX, "BT3X", 2)},
        {"no images", sheet({})},
        {"too many images", sheet({{1, 1}}, 4097)},
        {"count larger than the images present", sheet({{1, 1}}, 2)},
        {"count smaller than the images present", sheet({{1, 1}, {1, 1}}, 1)},
        {"zero width", sheet({{0, 4}})},
        {"zero height", sheet({{4, 0}})},
        {"width over 1024", sheet({{1025, 1}})},
        {"height over 1024", sheet({{1, 1025}})},
        {"truncated pixels", truncated},
        {"trailing byte", trailing},
        {"header without images", headerOnly},
        {"huge dimensions claimed in a tiny file",
         sheet({}, 1) + std::string("\xFF\xFF\xFF\xFF", 4)},
    };
    for (Case const& c : cases) {
        testsupport::writeFile(sd / "bad.t3x", c.bytes);
        C2D_SpriteSheet s = C2D_SpriteSheetLoad("sdmc:/bad.t3x");
        EXPECT_EQ(s, nullptr) << c.name;
        C2D_SpriteSheetFree(s);
    }
}

TEST_F(PlatformSheet, MissingFilesAndNullSheetsAreHarmless) {
    EXPECT_EQ(C2D_SpriteSheetLoad("sdmc:/nothing.t3x"), nullptr);
    EXPECT_EQ(C2D_SpriteSheetLoad("romfs:/../etc/passwd"), nullptr);
    EXPECT_EQ(C2D_SpriteSheetLoad(nullptr), nullptr);
    EXPECT_EQ(C2D_SpriteSheetCount(nullptr), 0u);
    EXPECT_EQ(C2D_SpriteSheetGetImage(nullptr, 0).sheet, nullptr);
    C2D_SpriteSheetFree(nullptr);
}

TEST_F(PlatformSheet, BuildSheetsLoad) {
    // These come from romfs rather than from sheet(), so a format change has to suit them as well.
    for (char const* path : {"romfs:/gfx/sprites.t3x", "romfs:/gfx/images.t3x"}) {
        C2D_SpriteSheet s = C2D_SpriteSheetLoad(path);
        EXPECT_NE(s, nullptr) << path;
        C2D_SpriteSheetFree(s);
    }
}

} // namespace
