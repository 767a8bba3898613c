// The host's preferences file: where it lives, what a read keeps, how a rewrite goes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/prefs.h"
#include "support/support.h"

namespace {

using host::Prefs;
using testsupport::TempDir;

TEST(HostPrefs, LivesInTheFolderThatHoldsTheSdFolder) {
    struct Case {
        char const* sdmc;
        char const* expect;
    };
    const Case cases[] = {
        {"/home/p/.local/share/blokfal/sdmc", "/home/p/.local/share/blokfal/host.cfg"},
        {"/tmp/x/sd/", "/tmp/x/host.cfg"},
        {"/tmp/x/./sd", "/tmp/x/host.cfg"},
        {"/tmp/x/y/../sd", "/tmp/x/host.cfg"},
        {"//tmp//x///sd//", "/tmp/x/host.cfg"},
        {"/tmp/x/sd/..", "/tmp/host.cfg"},
        {"/sd", "/host.cfg"},
        {"/../..", "/host.cfg"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(Prefs::pathFor(c.sdmc), c.expect) << c.sdmc;
    }
    // A relative folder is taken from the working one.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string const here = std::string(cwd) == "/" ? "" : cwd;
    EXPECT_EQ(Prefs::pathFor("a/./sd"), here + "/a/host.cfg");
}

TEST(HostPrefs, ARewriteKeepsUnknownKeysAndChangesOnlyItsOwn) {
    TempDir dir;
    const std::string path = dir / "host.cfg";
    testsupport::writeFile(path, "scale=3\r\nfullscreen=1\n# a note\nvolume=90\nlast=x");
    Prefs prefs;
    ASSERT_TRUE(prefs.load(path));
    EXPECT_EQ(prefs.get("scale"), "3");
    EXPECT_EQ(prefs.get("last"), "x");
    // Only a new value or a new key changes the lines (the window then writes the file).
    EXPECT_FALSE(prefs.set("scale", "3"));
    EXPECT_TRUE(prefs.set("volume", "40"));
    EXPECT_TRUE(prefs.set("muted", "1"));
    EXPECT_FALSE(prefs.set("muted", "1"));
    ASSERT_TRUE(prefs.save(path));
    EXPECT_EQ(testsupport::readFile(path),
              "scale=3\nfullscreen=1\n# a note\nvolume=40\nlast=x\nmuted=1\n");
    EXPECT_FALSE(testsupport::fileExists(path + ".tmp"));
}

TEST(HostPrefs, NumbersOutOfRangeOrMalformedFallBack) {
    TempDir dir;
    const std::string path = dir / "host.cfg";
    testsupport::writeFile(path, "a=70\nb=101\nc=-1\nd=7x\ne=\nf= 5\n");
    Prefs prefs;
    ASSERT_TRUE(prefs.load(path));
    EXPECT_EQ(prefs.getInt("a", 0, 100, 1), 70);
    for (char const* key : {"b", "c", "d", "e", "f", "missing"}) {
        EXPECT_EQ(prefs.getInt(key, 0, 100, 1), 1) << key;
    }
}

TEST(HostPrefs, AMissingOversizedOrUnwritableFileIsNoHarm) {
    TempDir dir;
    Prefs prefs;
    EXPECT_FALSE(prefs.load(dir / "none.cfg"));
    EXPECT_EQ(prefs.get("volume", "70"), "70");
    // A file past the bound is not read at all.
    testsupport::writeFile(dir / "big.cfg", "volume=5\n" + std::string(Prefs::MAX_BYTES, '#'));
    EXPECT_FALSE(prefs.load(dir / "big.cfg"));
    EXPECT_EQ(prefs.getInt("volume", 0, 100, 70), 70);
    // A folder that is not there: the save fails and leaves nothing behind.
    prefs.set("volume", "20");
    EXPECT_FALSE(prefs.save(dir / "no/such/host.cfg"));
}

// Whatever lies under the old temporary's name, or the file's own, a rewrite neither blocks
// nor writes anywhere but a new file of its own under the name.
TEST(HostPrefs, ARewriteIsNeitherBlockedNorRedirected) {
    struct Case {
        char const* name;
        char const* at; // "host.cfg" or its old temporary "host.cfg.tmp"
        bool fifo;      // else a symlink to "other"
    } const cases[] = {
        {"a FIFO as the temporary", "host.cfg.tmp", true},
        {"a symlink as the temporary", "host.cfg.tmp", false},
        {"a FIFO as the file", "host.cfg", true},
        {"a symlink as the file", "host.cfg", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "host.cfg";
        const std::string other = dir / "other";
        testsupport::writeFile(other, "untouched");
        const std::string odd = dir / c.at;
        if (c.fifo) {
            ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0);
        } else {
            ASSERT_EQ(symlink(other.c_str(), odd.c_str()), 0);
        }
        Prefs prefs;
        prefs.set("scale", "2");
        ASSERT_TRUE(prefs.save(path));
        EXPECT_EQ(testsupport::readFile(other), "untouched");
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(testsupport::readFile(path), "scale=2\n");
    }
}

} // namespace
