// The settings file: defaults, per-member fallback, decoding failures, rewriting, saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config.h"
#include "support/support.h"
#include "unit/config_files.h"

using savefiles::hex;
using savefiles::str;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Runs Config against real files in a temporary SD folder. A typical test writes chosen
// MessagePack bytes, constructs a Config, which loads or creates the file at once, and then checks
// the members, the log and the bytes left on disk. The log keeps growing within a test, so those
// that look at one step note its length just before it. This path picks out the log lines written
// by the settings code itself.
char const* const SOURCE = "src/config.cpp";

// A map of the pairs, in this order (fewer than 16).
std::string configMap(std::vector<std::pair<std::string, std::string>> const& pairs) {
    // The map's first byte carries the pair count in its low four bits: five pairs give 0x85.
    std::string out(1, char(0x80 | pairs.size()));
    for (auto const& [key, value] : pairs) {
        // Values come already encoded, so a case can put one of the wrong type or width under a
        // key.
        out += str(key) + value;
    }
    return out;
}

// The default file with some values replaced; an empty value leaves the key out.
std::string configWith(std::map<std::string, std::string> const& changes) {
    // Same keys, order and encodings as the default file, so an empty set of changes reproduces it
    // byte for byte.
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"das", hex("cc c8")},      {"arr", hex("00")},         {"dropTimer", hex("05")},
        {"useTextures", hex("c3")}, {"language", str("en_US")},
    };
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [key, value] : pairs) {
        // Only the five keys above are looked up; a change under another name has no effect, so
        // cases with unknown or repeated keys call configMap directly.
        auto change = changes.find(key);
        if (change == changes.end()) {
            out.emplace_back(key, value);
        } else if (!change->second.empty()) {
            out.emplace_back(key, change->second);
        }
    }
    return configMap(out);
}

// The members start at the game's defaults, so a case names only those it expects to differ.
struct Values {
    uint16_t das = 200;
    uint16_t arr = 0;
    uint16_t dropTimer = 5;
    bool useTextures = true;
    std::string language = "en_US";
};

void expectValues(BaseConfig const& config, Values const& expected, char const* name) {
    EXPECT_EQ(config.das, expected.das) << name;
    EXPECT_EQ(config.arr, expected.arr) << name;
    EXPECT_EQ(config.dropTimer, expected.dropTimer) << name;
    EXPECT_EQ(config.useTextures, expected.useTextures) << name;
    // Built from pointer and length, so the whole stored text is compared, even past a zero byte.
    EXPECT_EQ(std::string(config.language.c_str(), config.language.size()), expected.language)
        << name;
}

class ConfigFile : public savefiles::SaveFileTest {
protected:
    ConfigFile() : SaveFileTest("config.mp", SOURCE) {}
};

TEST_F(ConfigFile, AMissingFileIsCreatedWithTheDefaults) {
    // The constructor alone creates the file; nothing here calls save().
    Config config;
    EXPECT_EQ(readFile(path()), savefiles::defaultConfigFile());
    // One byte for the map, then 6 for das, 5 for arr, 11 for dropTimer, 13 for useTextures and 15
    // for language.
    EXPECT_EQ(readFile(path()).size(), 51u);
    expectValues(config, Values{}, "defaults");
    // The theme has no key in the file, so it is checked apart from the other members.
    EXPECT_EQ(config.theme, Theme::night());
    EXPECT_FALSE(config.failed());
    auto lines = ownLines();
    EXPECT_EQ(savefiles::messages(lines, "INFO"),
              (std::vector<std::string>{"Creating config file", "Saving config", "Saved config"}));
    EXPECT_TRUE(savefiles::messages(lines, "WARN").empty());
    EXPECT_FALSE(fileExists(path() + ".tmp"));
}

TEST_F(ConfigFile, TheDefaultFileReadsWithoutComplaint) {
    writeFile(path(), savefiles::defaultConfigFile());
    Config config;
    expectValues(config, Values{}, "defaults");
    auto lines = ownLines();
    // A clean load logs one line per member in this fixed order, then the closing line.
    EXPECT_EQ(savefiles::messages(lines, "INFO"),
              (std::vector<std::string>{"Setting config member das", "Setting config member arr",
                                        "Setting config member dropTimer",
                                        "Setting config member useTextures",
                                        "Setting config member language", "Loaded config"}));
    EXPECT_TRUE(savefiles::messages(lines, "WARN").empty());
    EXPECT_FALSE(config.failed());
}

// Files that decode: each member of the wrong type keeps its default; nothing is rewritten.
TEST_F(ConfigFile, MembersFallBackOneByOne) {
    // The encoding matters as well as the value. A number is taken from an unsigned form of any
    // width if it fits, so cf with 17 in eight bytes is read, while d1 00 64, which is 100 in a
    // signed form, falls back to the default. A language is taken from any string, even one that
    // names no language file.
    struct Case {
        char const* name;
        std::string file;
        Values values;
        std::vector<std::string> warned; // members, in order
    } const cases[] = {
        {"only das",
         configMap({{"das", hex("64")}}),
         {.das = 100},
         {"arr", "dropTimer", "useTextures", "language"}},
        {"useTextures as the integer 1",
         configWith({{"useTextures", hex("01")}}),
         {},
         {"useTextures"}},
        {"useTextures false", configWith({{"useTextures", hex("c2")}}), {.useTextures = false}, {}},
        {"das negative", configWith({{"das", hex("d0 9c")}}), {}, {"das"}},
        {"das negative fixint", configWith({{"das", hex("ff")}}), {}, {"das"}},
        {"das in a signed form, not negative", configWith({{"das", hex("d1 00 64")}}), {}, {"das"}},
        {"das as a float", configWith({{"das", hex("cb 40 59 00 00 00 00 00 00")}}), {}, {"das"}},
        {"das as a string", configWith({{"das", str("100")}}), {}, {"das"}},
        {"das 65535", configWith({{"das", hex("cd ff ff")}}), {.das = 65535}, {}},
        {"arr in uint 64",
         configWith({{"arr", hex("cf 00 00 00 00 00 00 00 11")}}),
         {.arr = 17},
         {}},
        {"language as an integer", configWith({{"language", hex("07")}}), {}, {"language"}},
        {"a language with no file",
         configWith({{"language", str("xx_XX")}}),
         {.language = "xx_XX"},
         {}},
        {"a language in str 8",
         configWith({{"language", hex("d9 02") + "ab"}}),
         {.language = "ab"},
         {}},
        {"any order, unknown keys",
         configMap({{"language", str("de_DE")},
                    {"extra", hex("c0")},
                    {"dropTimer", hex("0a")},
                    {"arr", hex("02")},
                    {"useTextures", hex("c2")},
                    {"das", hex("cd 01 2c")}}),
         {.das = 300, .arr = 2, .dropTimer = 10, .useTextures = false, .language = "de_DE"},
         {}},
        {"an empty map", hex("80"), {}, {"das", "arr", "dropTimer", "useTextures", "language"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.file);
        std::filesystem::remove(path() + ".bad");
        // Taken just before the load, so lines from earlier cases stay out. It counts entries from
        // all sources, which suits ownLines, because that skips this many entries before it
        // filters.
        size_t from = logLength();
        Config config;
        expectValues(config, c.values, c.name);
        std::vector<std::string> warnings;
        // The warnings are compared as a list, so the members have to be named in the order the
        // loader reports them.
        for (std::string const& member : c.warned) {
            warnings.push_back("Failed to set config member " + member + "; using default");
        }
        auto lines = ownLines(from);
        EXPECT_EQ(savefiles::messages(lines, "WARN"), warnings);
        EXPECT_TRUE(savefiles::messages(lines, "ERROR").empty());
        EXPECT_TRUE(savefiles::hasMessage(lines, "Loaded config"));
        EXPECT_FALSE(config.failed());
        // A fallback changes only the values in memory; the file keeps its odd encodings and
        // unknown keys.
        EXPECT_EQ(readFile(path()), c.file) << "rewritten";
        EXPECT_FALSE(fileExists(path() + ".bad"));
    }
}

// Files that do not decode: logged with mpack's code, rewritten from what was read, the
// bytes kept as ".bad", flagged.
TEST_F(ConfigFile, UndecodableFilesAreKeptAndRewritten) {
    const std::vector<std::string> allButDas = {"arr", "dropTimer", "useTextures", "language"};
    // Decoding stops at the first error. A number too large for its member leaves 0 there without
    // a warning, and each member after it is warned about and gets its default. With dropTimer at
    // 65536, das keeps the 10 already read, dropTimer becomes 0, and useTextures and language fall
    // back. When the file fails as a whole, as with a cut-off file or a repeated key, all five
    // fall back. In mpack's numbering 3 is invalid data, 5 a wrong type and 9 a data error.
    struct Case {
        char const* name;
        std::string file;
        unsigned code;
        Values values;
        std::vector<std::string> warned;
    } const cases[] = {
        // The members after the failing one read as absent, whatever the file holds.
        {"das above 16 bits",
         configWith(
             {{"das", hex("ce 00 01 00 00")}, {"arr", hex("07")}, {"useTextures", hex("c2")}}),
         5,
         {.das = 0},
         allButDas},
        {"dropTimer above 16 bits",
         configWith({{"das", hex("0a")}, {"dropTimer", hex("ce 00 01 00 00")}}),
         5,
         {.das = 10, .dropTimer = 0},
         {"useTextures", "language"}},
        {"an empty file", "", 3, {}, {"das", "arr", "dropTimer", "useTextures", "language"}},
        {"an array", hex("91 01"), 5, {}, {"das", "arr", "dropTimer", "useTextures", "language"}},
        {"truncated",
         savefiles::defaultConfigFile().substr(0, 30),
         3,
         {},
         {"das", "arr", "dropTimer", "useTextures", "language"}},
        {"trailing bytes",
         savefiles::defaultConfigFile() + hex("00"),
         3,
         {},
         {"das", "arr", "dropTimer", "useTextures", "language"}},
        {"das given twice",
         configMap({{"das", hex("01")}, {"das", hex("02")}}),
         9,
         {},
         {"das", "arr", "dropTimer", "useTextures", "language"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.file);
        // An existing ".bad" is never overwritten, so one left by the previous case would send
        // this case's bytes to another name and fail the check further down.
        std::filesystem::remove(path() + ".bad");
        size_t from = logLength();
        {
            // The inner block ends this Config before the next one is made, as between two runs of
            // the game.
            Config config;
            expectValues(config, c.values, c.name);
            EXPECT_TRUE(config.failed());
        }
        auto lines = ownLines(from);
        std::vector<std::string> warnings;
        for (std::string const& member : c.warned) {
            warnings.push_back("Failed to set config member " + member + "; using default");
        }
        EXPECT_EQ(savefiles::messages(lines, "WARN"), warnings);
        EXPECT_EQ(savefiles::messages(lines, "ERROR"),
                  std::vector<std::string>{"Failed to decode config, error code " +
                                           std::to_string(c.code)});
        // The closing line of a clean load must be missing, although the members were set and the
        // file was saved again.
        EXPECT_FALSE(savefiles::hasMessage(lines, "Loaded config"));
        EXPECT_TRUE(savefiles::hasMessage(lines, "Saved config"));
        EXPECT_EQ(readFile(path() + ".bad"), c.file);

        // The next start reads the rewritten file cleanly, with the same values.
        from = logLength();
        // The rewrite stored all five members, a 0 left by an oversized number included, so this
        // load finds nothing to warn about.
        Config again;
        expectValues(again, c.values, c.name);
        EXPECT_FALSE(again.failed());
        EXPECT_TRUE(savefiles::messages(ownLines(from), "WARN").empty());
    }
}

// A file that cannot be read at all (here a directory in its place) is moved aside whole.
TEST_F(ConfigFile, AnUnreadableFileIsMovedAsideAndReplaced) {
    // A non-empty directory under the file's name cannot be read as a file, which mpack reports as
    // 2, its input/output error.
    std::filesystem::create_directories(path() + "/inside");
    {
        Config config;
        expectValues(config, Values{}, "defaults");
        EXPECT_TRUE(config.failed());
    }
    auto lines = savefiles::logLines(dataFile("log.log"));
    EXPECT_EQ(savefiles::messages(ownLines(), "ERROR"),
              std::vector<std::string>{"Failed to decode config, error code 2"});
    // Searched for in the whole log, not just the settings code's own lines, so it counts
    // whichever source file wrote it. The message uses the device's sdmc: path, not the temporary
    // folder's.
    EXPECT_TRUE(savefiles::hasMessage(
        lines, "Kept the undecodable file as sdmc:/3ds/blokfal/config.mp.bad"));
    // The inner folder has to come along, which shows that the directory was renamed and not
    // emptied.
    EXPECT_TRUE(std::filesystem::is_directory(path() + ".bad/inside"));
    EXPECT_EQ(readFile(path()), savefiles::defaultConfigFile());
}

TEST_F(ConfigFile, ADefaultsRewriteIsTheDefaultFile) {
    // 0x90 is an empty array: well-formed MessagePack, but not the map the settings need.
    writeFile(path(), hex("90"));
    Config config;
    EXPECT_EQ(readFile(path()), savefiles::defaultConfigFile());
}

TEST_F(ConfigFile, AnEarlierBadFileIsNeverReplaced) {
    writeFile(path(), hex("90"));
    { Config first; }
    // The first Config has already put a good file back, so it is spoiled again, this time with
    // 0xc1, a byte MessagePack never uses. Different bytes in the two rounds show which file holds
    // which.
    writeFile(path(), hex("c1"));
    { Config second; }
    EXPECT_EQ(readFile(path() + ".bad"), hex("90"));
    EXPECT_EQ(readFile(path() + ".bad.1"), hex("c1"));
}

TEST_F(ConfigFile, SavingWritesTheMembersButNotTheTheme) {
    Config config;
    config.das = 300;
    config.arr = 65535;
    config.dropTimer = 0;
    config.useTextures = false;
    config.language = String("ja_JP");
    // Changed so that a theme value slipping into the file would show up in the comparison below.
    config.theme.background = 0;
    config.save();
    // Numbers are written in the shortest form that holds them: 300 is 0x012c and takes cd with
    // two bytes, while 0 fits in a single byte.
    EXPECT_EQ(readFile(path()), hex("85") + str("das") + hex("cd 01 2c") + str("arr") +
                                    hex("cd ff ff") + str("dropTimer") + hex("00") +
                                    str("useTextures") + hex("c2") + str("language") +
                                    str("ja_JP"));
}

TEST_F(ConfigFile, AFailedWriteLeavesTheOldFileAndSaysSo) {
    Config config;
    std::string before = readFile(path());
    // A directory where the temporary file would go: opening it for writing fails.
    savefiles::blockTemporaries(path());
    // Taken after the first save, whose "Saved config" line would otherwise break the check below.
    size_t from = logLength();
    config.das = 1;
    config.save();
    auto lines = ownLines(from);
    EXPECT_EQ(savefiles::messages(lines, "ERROR"),
              std::vector<std::string>{"Failed to write sdmc:/3ds/blokfal/config.mp"});
    EXPECT_FALSE(savefiles::hasMessage(lines, "Saved config"));
    // The new bytes go to a temporary name first, so a write that fails there never touches the
    // settings already on disk.
    EXPECT_EQ(readFile(path()), before);
}

TEST_F(ConfigFile, AFailedRenameLeavesNoTemporary) {
    Config config;
    // The file itself turned into a non-empty directory: the rename over it fails.
    std::filesystem::remove(path());
    // The inner folder matters, since a rename could fail for other reasons or even succeed over
    // an empty directory on some systems.
    std::filesystem::create_directories(path() + "/inside");
    size_t from = logLength();
    config.save();
    // The same message as for a failed write, so the log does not tell the two apart.
    EXPECT_EQ(savefiles::messages(ownLines(from), "ERROR"),
              std::vector<std::string>{"Failed to write sdmc:/3ds/blokfal/config.mp"});
    // Here the temporary could be written, so it has to be cleared away after the rename fails.
    EXPECT_FALSE(fileExists(path() + ".tmp"));
}

} // namespace
