// Textures: the colour table, the sheet's order, the block drawing rule and the flat fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "gui/colorstextures.h"
#include "platform/testhooks.h"
#include "support/drawlog.h"
#include "support/support.h"
#include "unit/gui_frame.h"

using guitest::drawFrame;
using testsupport::DeviceTest;

namespace {

// One row per piece kind. The sheet has an order of its own, so type and sheetIndex differ: type 3
// is image 0, for example. The two colours differ only in their top byte, the alpha: 0xFF is
// opaque and 0x64 is 100 of 255.
struct PieceCase {
    char const* name;
    unsigned type;
    unsigned sheetIndex;
    uint32_t solid;
    uint32_t ghost;
};

constexpr PieceCase PIECES[] = {
    {"I", 0, 1, 0xFFDEAF41, 0x64DEAF41}, {"O", 1, 6, 0xFF3ED3F7, 0x643ED3F7},
    {"L", 2, 3, 0xFF3595EF, 0x643595EF}, {"J", 3, 0, 0xFFBF8319, 0x64BF8319},
    {"S", 4, 2, 0xFF5CC666, 0x645CC666}, {"T", 5, 4, 0xFFAC51B4, 0x64AC51B4},
    {"Z", 6, 5, 0xFF4D62EF, 0x644D62EF},
};

// The piece types run from 0 to 6, so this value and the next lie just past the end of the colour
// table.
constexpr unsigned NONE = 7;
constexpr unsigned INVALID = 8;

// Needs no device fixture: the colours are available without a romfs or a loaded sheet.
TEST(TexturesColours, SolidAndGhostColourOfEveryKind) {
    for (PieceCase const& p : PIECES) {
        EXPECT_EQ(Textures::getColor(p.type, false), p.solid) << p.name;
        EXPECT_EQ(Textures::getColor(p.type, true), p.ghost) << p.name;
    }
}

class TexturesTest : public DeviceTest {};

TEST_F(TexturesTest, ImagesComeFromTheSheetInPieceTypeOrder) {
    for (PieceCase const& p : PIECES) {
        C2D_Image image = Textures::get(p.type);
        EXPECT_NE(image.sheet, nullptr) << p.name;
        EXPECT_EQ(image.index, p.sheetIndex) << p.name;
        // One board cell.
        EXPECT_EQ(image.width, 11) << p.name;
        EXPECT_EQ(image.height, 11) << p.name;
    }
    EXPECT_TRUE(Textures::loaded());
    // A blend of 0 keeps the image's own colours, so the black in the tint is not mixed in and
    // only its alpha of 0x64 takes effect.
    for (C2D_Tint const& corner : Textures::GHOST.corners) {
        EXPECT_EQ(corner.color, 0x64000000u);
        EXPECT_EQ(corner.blend, 0.0f);
    }
}

// The setting is switched inside a single frame, so a value remembered per frame or from the first
// call would fail. In the log, type 3 appears as image 0 and type 6 as image 5. The last field is
// the tint, with "-" for a solid block.
TEST_F(TexturesTest, BlocksFollowTheSettingAtEveryCall) {
    Config& config = Game::get().getConfig();
    std::vector<std::string> log = drawFrame([&] {
        config.useTextures = true;
        Textures::drawBlock({20, 30}, 11, 3, false);
        Textures::drawBlock({31, 30}, 11, 3, true);
        config.useTextures = false;
        Textures::drawBlock({42, 30}, 11, 3, false);
        Textures::drawBlock({53, 30}, 11, 3, true);
        config.useTextures = true;
        Textures::drawBlock({64, 41}, 11, 6, false);
    });
    EXPECT_EQ(log, (std::vector<std::string>{
                       "image bottom romfs:/gfx/sprites.t3x 0 20 30 11 11 0.5 -",
                       "image bottom romfs:/gfx/sprites.t3x 0 31 30 11 11 0.5 0x64000000/0",
                       "rect bottom 42 30 11 11 0.5 0xFFBF8319",
                       "rect bottom 53 30 11 11 0.5 0x64BF8319",
                       "image bottom romfs:/gfx/sprites.t3x 5 64 41 11 11 0.5 -",
                   }));
}

// The cell size of 7 becomes both width and height, and the fractional x is passed on without
// rounding.
TEST_F(TexturesTest, FlatBlocksTakeTheCellSize) {
    Game::get().getConfig().useTextures = false;
    std::vector<std::string> log = drawFrame([] { Textures::drawBlock({0.5f, 2}, 7, 0, false); });
    EXPECT_EQ(log, std::vector<std::string>{"rect bottom 0.5 2 7 7 0.5 0xFFDEAF41"});
}

// Run in both modes, since images and flat colours are looked up separately and each lookup has to
// be guarded against these types.
TEST_F(TexturesTest, EmptyAndOutsideCellsDrawNothing) {
    for (bool textures : {true, false}) {
        Game::get().getConfig().useTextures = textures;
        std::vector<std::string> log = drawFrame([] {
            Textures::drawBlock({0, 0}, 11, NONE, false);
            Textures::drawBlock({0, 0}, 11, INVALID, true);
        });
        EXPECT_TRUE(log.empty()) << textures;
    }
}

// A romfs like the build's but with the block sheet missing or broken.
class BrokenSheetTest : public ::testing::Test {
protected:
    // Null leaves the sheet out; other bytes take its place. Call it before anything touches Game
    // or Textures, because it also starts the host on the prepared folders.
    void useSheet(char const* sheetBytes) {
        namespace fs = std::filesystem;
        // Everything else is copied unchanged, so the sheet is the only thing that can fail to
        // load.
        fs::copy(testsupport::buildRomfs(), romfs.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string sheet = romfs / "gfx/sprites.t3x";
        fs::remove(sheet);
        if (sheetBytes != nullptr) {
            testsupport::writeFile(sheet, sheetBytes);
        }
        host::initForTest(sd.path(), romfs.path());
    }
    // A log that was never written reads as "", which gives no error lines.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (std::string const& line :
             testsupport::splitLines(testsupport::readFile(sd / "3ds/blokfal/log.log"))) {
            if (line.find(" ERROR ") != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }
    // Expects flat blocks in the same places and colours as with textures switched off, although
    // the setting stays on.
    void expectFlatBlocksAndOneError() {
        Game::get().getConfig().useTextures = true;
        std::vector<std::string> log = drawFrame([] {
            Textures::drawBlock({10, 10}, 11, 3, false);
            Textures::drawBlock({21, 10}, 11, 3, true);
        });
        EXPECT_FALSE(Textures::loaded());
        EXPECT_EQ(log, (std::vector<std::string>{"rect bottom 10 10 11 11 0.5 0xFFBF8319",
                                                 "rect bottom 21 10 11 11 0.5 0x64BF8319"}));
        // A second frame needs the sheet again. The failed load must not be reported once more, so
        // the count below stays at one.
        drawFrame([] { Textures::drawBlock({10, 10}, 11, 0, false); });
        std::vector<std::string> errors = errorLines();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("romfs:/gfx/sprites.t3x"), std::string::npos) << errors[0];
    }
    // Both folders are members so that they outlive the drawing and the reading of the log.
    testsupport::TempDir sd;
    testsupport::TempDir romfs;
};

// The shared Textures lives for the whole process, so each case is its own test.
TEST_F(BrokenSheetTest, MissingSheetFallsBackToFlatColours) {
    useSheet(nullptr);
    expectFlatBlocksAndOneError();
}

TEST_F(BrokenSheetTest, GarbageSheetFallsBackToFlatColours) {
    // The file exists and can be opened, so this fails on its content, unlike the missing sheet.
    useSheet("not a sheet at all");
    expectFlatBlocksAndOneError();
}

// The sheet is missing here too, so an attempt to load it would leave an error line. None appears,
// because flat blocks do not ask for it.
TEST_F(BrokenSheetTest, WithTexturesOffTheSheetIsNotLoaded) {
    useSheet(nullptr);
    Game::get().getConfig().useTextures = false;
    drawFrame([] { Textures::drawBlock({10, 10}, 11, 3, false); });
    EXPECT_TRUE(errorLines().empty());
}

} // namespace
