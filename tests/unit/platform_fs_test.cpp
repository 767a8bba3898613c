// Device paths: mapping onto the host folders, refusal of escapes and romfs writes,
// and the archive calls that create directories.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

using testsupport::TempDir;

// Runs device-path and archive calls against two fresh temporary folders, one behind sdmc:/ and
// one behind romfs:/. SetUp hands both folders to the host layer before a test body runs, so no
// state carries over between fixture tests. The tests cross-check two views of one file: they
// place it through the host folder and reach it by device path, or write it by device path and
// read it back from the host folder. Refusals are judged by return value, by errno where the
// reason matters, and by the files left on disk.
class PlatformFs : public ::testing::Test {
protected:
    void SetUp() override { host::initForTest(sd.path(), rom.path()); }
    TempDir sd;
    TempDir rom;
};

TEST_F(PlatformFs, DevicePathsMapOntoTheFolders) {
    testsupport::writeFile(rom / "lang/en-US.json", "{}");
    std::vector<char> bytes;
    ASSERT_EQ(devReadFile("romfs:/lang/en-US.json", 8, bytes), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{}");

    FILE* f = devFopenWrite("sdmc:/note.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("hi", f);
    // Closing flushes the stdio buffer; read back before this, the host file could still be empty.
    std::fclose(f);
    EXPECT_EQ(testsupport::readFile(sd / "note.txt"), "hi");
    EXPECT_EQ(devAccess("sdmc:/note.txt", F_OK), 0);
    EXPECT_EQ(devAccess("sdmc:/none.txt", F_OK), -1);
    EXPECT_EQ(devAccess("romfs:/lang/en-US.json", R_OK), 0);
}

TEST_F(PlatformFs, PathsOutsideTheFoldersAreRefused) {
    // The file really exists, so "sdmc:inside.txt" in the list below can only fail because of the
    // missing slash after the colon.
    testsupport::writeFile(sd / "inside.txt", "x");
    const std::vector<char const*> bad = {
        "sdmc:/../escape.txt",
        "sdmc:/a/../../escape.txt",
        "romfs:/../x",
        "romfs:/gfx/../../x",
        "sdmc:/..",
        "/etc/passwd",
        "sdmc:inside.txt",
        "host:/inside.txt",
        "",
        "ROMFS:/lang/en-US.json",
    };
    for (char const* p : bad) {
        std::vector<char> bytes;
        EXPECT_EQ(devReadFile(p, 8, bytes), -1) << p;
        EXPECT_EQ(devAccess(p, F_OK), -1) << p;
        EXPECT_EQ(devOpendir(p), nullptr) << p;
    }
    // Dots inside names are fine.
    testsupport::writeFile(sd / "a..b", "y");
    // The two dots here are part of a longer name, not a path component, so a plain search for
    // ".." would wrongly refuse this path.
    std::vector<char> bytes;
    EXPECT_EQ(devReadFile("sdmc:/a..b", 8, bytes), 0);
}

TEST_F(PlatformFs, RomfsIsReadOnly) {
    testsupport::writeFile(rom / "gfx/sprites.t3x", "x");
    // The target exists, so an exclusive "x" mode reaching the host would fail with EEXIST;
    // expecting EROFS shows that the read-only rule is applied first.
    for (char const* mode : {"w", "wb", "wx", "wbx"}) {
        // Reset on each pass, or the EROFS left by the previous mode could satisfy the check.
        errno = 0;
        EXPECT_EQ(devFopenWrite("romfs:/gfx/sprites.t3x", mode), nullptr) << mode;
        EXPECT_EQ(errno, EROFS) << mode;
    }
    EXPECT_EQ(devAccess("romfs:/gfx/sprites.t3x", W_OK), -1);
    EXPECT_EQ(devRemove("romfs:/gfx/sprites.t3x"), -1);
    // Opening with "w" truncates at once, so intact content proves that no refused call touched
    // the host file.
    EXPECT_EQ(testsupport::readFile(rom / "gfx/sprites.t3x"), "x");
}

TEST_F(PlatformFs, RenameAndRemoveStayOnTheSdCard) {
    testsupport::writeFile(sd / "a.mp", "1");
    EXPECT_EQ(devRename("sdmc:/a.mp", "sdmc:/b.mp"), 0);
    EXPECT_TRUE(testsupport::fileExists(sd / "b.mp"));
    errno = 0;
    EXPECT_EQ(devRename("sdmc:/b.mp", "romfs:/b.mp"), -1);
    EXPECT_EQ(errno, EXDEV);
    // This succeeds only if the refused rename above left b.mp in place.
    EXPECT_EQ(devRemove("sdmc:/b.mp"), 0);
    EXPECT_FALSE(testsupport::fileExists(sd / "b.mp"));
}

TEST_F(PlatformFs, DirectoriesAreCreatedOneLevelAtATime) {
    FS_Archive sdmc = 0;
    ASSERT_EQ(FSUSER_OpenArchive(&sdmc, ARCHIVE_SDMC, fsMakePath(PATH_EMPTY, "")), 0);
    Handle dir = 0;
    EXPECT_LT(FSUSER_OpenDirectory(&dir, sdmc, fsMakePath(PATH_ASCII, "/3ds/")), 0);
    // The parent /3ds does not exist yet, and missing parents are not filled in. The same call
    // succeeds further down, once /3ds has been made.
    EXPECT_LT(FSUSER_CreateDirectory(sdmc, fsMakePath(PATH_ASCII, "/3ds/blokfal"), 0), 0);
    EXPECT_EQ(FSUSER_CreateDirectory(sdmc, fsMakePath(PATH_ASCII, "/3ds"), 0), 0);
    EXPECT_LT(FSUSER_CreateDirectory(sdmc, fsMakePath(PATH_ASCII, "/3ds"), 0), 0); // exists
    EXPECT_EQ(FSUSER_CreateDirectory(sdmc, fsMakePath(PATH_ASCII, "/3ds/blokfal"), 0), 0);
    EXPECT_LT(FSUSER_CreateDirectory(sdmc, fsMakePath(PATH_ASCII, "/../outside"), 0), 0);
    ASSERT_EQ(FSUSER_OpenDirectory(&dir, sdmc, fsMakePath(PATH_ASCII, "/3ds/blokfal/")), 0);
    EXPECT_EQ(FSDIR_Close(dir), 0);
    EXPECT_EQ(FSUSER_CloseArchive(sdmc), 0);

    testsupport::writeFile(sd / "3ds/blokfal/log.log", "");
    DIR* d = devOpendir("sdmc:/3ds/blokfal/");
    ASSERT_NE(d, nullptr);
    std::set<std::string> names;
    while (dirent* e = readdir(d)) {
        // The name is copied because a later readdir may overwrite the entry. Order is unspecified
        // and "." or ".." may turn up, hence a set and a lookup of one name.
        names.insert(e->d_name);
    }
    closedir(d);
    EXPECT_TRUE(names.count("log.log"));
}

TEST(PlatformFsSetup, TestSetUpCreatesTheSdFolder) {
    TempDir base;
    // Neither sd nor sd/card exists under the new base folder, so the write below works only if
    // the set-up creates both levels.
    host::initForTest(base / "sd/card", testsupport::buildRomfs());
    FILE* f = devFopenWrite("sdmc:/x", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

} // namespace
