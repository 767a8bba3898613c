// The language catalog: fallbacks, broken files, codes, flags, format checks, shipped files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "config/l10n.h"
#include "platform/c2d.h"
#include "platform/testhooks.h"
#include "support/logfile.h"
#include "support/support.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// ---- the log, read back ----

struct Entry {
    // The level name as the log spells it, such as "WARN"; withLevel matches it by exact text.
    std::string level;
    std::string message;
    // Lets EXPECT_EQ compare whole vectors of entries, so a test pins the number, the order and
    // the exact text of what was logged.
    bool operator==(Entry const&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Entry. Without it a failed comparison would show raw bytes instead of level and message.
void PrintTo(Entry const& e, std::ostream* os) {
    *os << e.level << " \"" << e.message << "\"";
}

// The catalog's entries in the log at `path`.
std::vector<Entry> logEntries(std::string const& path) {
    std::vector<Entry> entries;
    for (testsupport::LogEntry const& e : testsupport::readLog(path)) {
        // Other sources write to the same log. Filtering by source keeps their entries from
        // upsetting the exact comparisons below.
        if (e.source == "src/config/l10n.cpp") {
            entries.push_back({e.level, e.message});
        }
    }
    return entries;
}

// Keeps the entries whose level is in the set, in the order they were logged.
std::vector<Entry> withLevel(std::vector<Entry> const& entries, std::set<std::string> levels) {
    std::vector<Entry> out;
    for (Entry const& e : entries) {
        if (levels.count(e.level) != 0) {
            out.push_back(e);
        }
    }
    return out;
}

// ---- JSON for the files the tests write ----

std::string jsonString(std::string const& text) {
    std::string out = "\"";
    // The bytes are taken as unsigned: where char is signed, the bytes of "ü" would be negative
    // and land in the control character branch. As it is, everything from 0x20 up except quote and
    // backslash is copied unchanged, UTF-8 included.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A vector of pairs rather than a map, so the members appear in the file in the order given.
std::string jsonObject(std::vector<std::pair<std::string, std::string>> const& members) {
    std::string out = "{";
    for (auto const& [key, value] : members) {
        // While only the opening brace is there the size is 1 and no comma is written; from the
        // second member on the comma comes first, so none trails.
        out += (out.size() > 1 ? ",\n" : "\n") + jsonString(key) + ": " + jsonString(value);
    }
    return out + "\n}\n";
}

// These English formats are also the expected result wherever a translated format is rejected.
// They must be defined before ENGLISH, which copies them while the file's constants are
// initialised in order.
std::string const INFO_EN = "Lines: %u/%u\nTime: %.3fs\nPPS: %.2f";
std::string const TIMES_EN = "Lines: %d\nTime: %.3fs\nPPS: %.2f\nDate: %s";
std::string const TIME_EN = "Time: %.3fs";

// "exit" is empty on purpose: the look-up test expects an empty English value to give the key
// itself.
std::string const ENGLISH = jsonObject({
    {"menu", "Menu"},
    {"back", "Back"},
    {"ok", "OK"},
    {"exit", ""},
    {"sprint.info", INFO_EN},
    {"sprint.times.info", TIMES_EN},
    {"results.sprint.time", TIME_EN},
});

// A folder standing in for the read-only file system, with a small English file, and an
// SD folder for the log.
class L10nTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each starts with its own folders and this
    // English file. Tests that need English broken or missing change it afterwards; otherwise
    // loadLanguage would end the program.
    void SetUp() override {
        writeLang("en_US", ENGLISH);
        host::initForTest(sd.path(), romfs.path());
    }

    // The name includes the extension, so tests can also place files that are not JSON.
    std::string langFile(std::string const& name) const { return romfs / ("lang/" + name); }
    // Writes the bytes as they are, with no check, so a test can store broken JSON or a byte-order
    // mark.
    void writeLang(std::string const& code, std::string const& bytes) const {
        writeFile(langFile(code + ".json"), bytes);
    }
    // Empties the language folder (it stays).
    void clearLang() const {
        // This deletes the folder itself as well, so it is made again at once: getCodes ends the
        // program when the folder is missing, while an empty folder is a valid case.
        std::filesystem::remove_all(romfs / "lang");
        testsupport::makeDirs(romfs / "lang");
    }

    std::vector<Entry> allEntries() const { return logEntries(sd / "3ds/blokfal/log.log"); }
    // The entries written since the previous call.
    std::vector<Entry> newEntries() {
        // The whole log is read again on each call and the first `seen` entries are skipped. With
        // 5 entries in the log and 3 seen, the last 2 are returned and `seen` becomes 5.
        std::vector<Entry> all = allEntries();
        // The minimum keeps the start within the vector even if the log has become shorter; the
        // result is then empty.
        std::vector<Entry> fresh(all.begin() + std::min(seen, all.size()), all.end());
        seen = all.size();
        return fresh;
    }
    // Goes through newEntries, so INFO entries written so far count as seen too, although they are
    // not returned. A test that wants them must call newEntries first.
    std::vector<Entry> newProblems() { return withLevel(newEntries(), {"WARN", "ERROR", "FATAL"}); }

    // After a death test: the last entry the child wrote.
    Entry lastEntry() const {
        // The child of a death test is a separate process and nothing it does to this object comes
        // back. The log file is on disk, so its entries can be read here. An empty log gives an
        // entry with empty fields, which fails the comparison instead of crashing.
        std::vector<Entry> all = allEntries();
        return all.empty() ? Entry{} : all.back();
    }

    TempDir sd;
    TempDir romfs;
    // Number of catalog entries, of whatever level, already handed out by newEntries.
    size_t seen = 0;
};

// ---- look-ups and fallbacks ----

TEST_F(L10nTest, LooksUpWithEnglishAndTheKeyAsFallbacks) {
    struct Case {
        char const* name;
        // Written before each load, also when the case loads en_US; "{}" then stands for a
        // language file with no texts.
        std::string german; // de_DE.json
        char const* code;
        char const* key;
        // A std::string rather than a C string, because one expected text holds a NUL and has to
        // carry its length.
        std::string expected;
    } const cases[] = {
        {"English text", "{}", "en_US", "menu", "Menu"},
        {"key English lacks gives the key", "{}", "en_US", "no.such.key", "no.such.key"},
        {"empty English value gives the key", "{}", "en_US", "exit", "exit"},
        {"language text", R"({"menu": "Menü"})", "de_DE", "menu", "Menü"},
        {"key the language lacks gives English", R"({"menu": "Menü"})", "de_DE", "back", "Back"},
        {"key both lack gives the key", R"({"menu": "Menü"})", "de_DE", "no.such.key",
         "no.such.key"},
        {"empty value is absent", R"({"menu": ""})", "de_DE", "menu", "Menu"},
        {"unknown keys are kept", R"({"de.only": "Nur hier"})", "de_DE", "de.only", "Nur hier"},
        {"escapes are decoded", R"({"menu": "M\u00e9n\u00fc\n\"2\"\\"})", "de_DE", "menu",
         "Ménü\n\"2\"\\"},
        {"a NUL inside a text is kept", R"({"menu": "a\u0000b"})", "de_DE", "menu",
         std::string("a\0b", 3)},
        {"the last of two equal keys wins", R"({"menu": "Eins", "menu": "Zwei"})", "de_DE", "menu",
         "Zwei"},
        {"a byte-order mark is skipped", "\xEF\xBB\xBF{\"menu\": \"Menü\"}", "de_DE", "menu",
         "Menü"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeLang("de_DE", c.german);
        // A new catalog for each case, so no text from the case before can answer the look-up.
        L10n l10n;
        l10n.loadLanguage(String(c.code));
        String text = l10n.get(StringView(c.key, std::strlen(c.key)));
        // Compared by length, not as C strings: for "a\0b" all three bytes must match, where a C
        // string comparison would stop after "a".
        EXPECT_EQ(std::string(text.c_str(), text.size()), c.expected);
        // Falling back for a single missing or empty text is normal and logs no warning. The call
        // also marks this case's entries as seen, so the next case starts clean.
        EXPECT_EQ(newProblems(), std::vector<Entry>{});
    }
}

TEST_F(L10nTest, LoadingLogsTheCodeAndTheEnd) {
    writeLang("de_DE", R"({"menu": "Menü"})");
    L10n l10n;
    l10n.loadLanguage(String("de_DE"));
    // Exactly these two, in this order; WARN and ERROR are let through the filter so that an
    // unexpected one would fail the comparison.
    std::vector<Entry> expected = {{"INFO", "Loading language de_DE"}, {"INFO", "Loaded language"}};
    EXPECT_EQ(withLevel(newEntries(), {"INFO", "WARN", "ERROR"}), expected);
}

// ---- broken language files ----

TEST_F(L10nTest, BrokenLanguageFileGivesEnglish) {
    // Parse errors are logged as prefix, reason and this ending. A file that cannot be read at all
    // has a message of its own, without the prefix.
    std::string const fallBack = "\nFalling back to English...";
    std::string const prefix = "Failed to deserialize language JSON: ";
    struct Case {
        char const* name;
        // Tells a missing file from an empty one: both have no bytes here, but they are reported
        // differently.
        bool present;
        std::string bytes;
        // Positions are line:column, both counted from 1. In {"menu": "Menü",} the comma is
        // character 16 and the brace 17, hence 1:17; counting bytes would give 18. A skipped
        // byte-order mark at the start leaves nothing to parse, so that file counts as empty.
        std::string error;
    } const cases[] = {
        {"missing file", false, "",
         "Failed to load language JSON into memory, falling back to English..."},
        {"empty file", true, "", prefix + "File is empty" + fallBack},
        {"only a byte-order mark", true, "\xEF\xBB\xBF", prefix + "File is empty" + fallBack},
        {"a byte-order mark inside", true, "{\"menu\": \"x\"}\xEF\xBB\xBF",
         prefix + "The document root must not be followed by other values. at 1:14" + fallBack},
        {"array root", true, "[]", prefix + "Root type is not object" + fallBack},
        {"string root", true, R"("menu")", prefix + "Root type is not object" + fallBack},
        {"number value", true, R"({"menu": "Menü", "ok": 5, "back": "Zurück"})",
         prefix + "Value of key \"ok\" must be of type string" + fallBack},
        {"object value", true, R"({"menu": {"x": "y"}})",
         prefix + "Value of key \"menu\" must be of type string" + fallBack},
        {"missing colon", true, "{\n  \"menu\": \"Menü\",\n  \"back\" \"Zurück\"\n}\n",
         prefix + "Missing a colon after a name of object member. at 3:10" + fallBack},
        // Columns count characters: "ü" is two bytes.
        {"trailing comma", true, R"({"menu": "Menü",})",
         prefix + "Missing a name for object member. at 1:17" + fallBack},
        // The escaped line breaks become real ones in the parsed buffer; lines are
        // counted on the file as read.
        {"error after escaped line breaks", true, "{\"menu\": \"a\\nb\\nc\",\n\"back\": tru}",
         prefix + "Invalid value. at 2:12" + fallBack},
        {"invalid UTF-8", true, "{\"menu\": \"M\xffn\"}",
         prefix + "Invalid encoding in string. at 1:12" + fallBack},
        {"only blanks", true, "  \n ", prefix + "The document is empty. at 2:2" + fallBack},
        {"text after the root", true, "{} x",
         prefix + "The document root must not be followed by other values. at 1:4" + fallBack},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the case before, which the missing-file case depends on. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(langFile("de_DE.json"));
        if (c.present) {
            writeLang("de_DE", c.bytes);
        }
        L10n l10n;
        l10n.loadLanguage(String("de_DE"));
        // One entry per broken file, not one for each text that falls back.
        EXPECT_EQ(newProblems(), std::vector<Entry>({{"ERROR", c.error}}));
        // Some cases hold a valid "menu" before the broken place, and even then the English text
        // must be served, not "Menü".
        EXPECT_EQ(l10n.get("menu"), String("Menu"));
        EXPECT_EQ(l10n.get("back"), String("Back"));
        // A format text is checked too, since printf arguments depend on it.
        EXPECT_EQ(l10n.get("sprint.info"), String(INFO_EN.c_str()));
    }
}

// Neither waited for nor read without end: a language file must be a regular file.
TEST_F(L10nTest, ALanguageFileThatIsNoFileGivesEnglish) {
    struct Case {
        char const* name;
        // Creates the odd object at the given path. The ASSERT macros inside need a function
        // returning void, and on failure they leave the lambda, not the test.
        std::function<void(std::string const&)> make;
    } const cases[] = {
        {"a FIFO nobody writes", [](auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"a symlink to a device without end",
         [](auto& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
        {"a folder", [](auto& path) { std::filesystem::create_directory(path); }},
        {"larger than 1 MiB",
         [](auto& path) {
             // Ten characters before the text, 2^20 - 10 of text and two after it make 1,048,578
             // bytes, two more than 1 MiB. The JSON itself is valid, so the size is the reason for
             // the refusal.
             writeFile(path, "{\"menu\": \"" + std::string((1 << 20) - 10, 'x') + "\"}");
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the case before left has to go, be it a FIFO, a link or a folder. For the
        // symlink the link is removed, not the device it points to.
        std::filesystem::remove_all(langFile("de_DE.json"));
        c.make(langFile("de_DE.json"));
        L10n l10n;
        l10n.loadLanguage(String("de_DE"));
        // The same message as for a missing file: these are turned down while loading, before any
        // parsing, so no reason or position is given.
        EXPECT_EQ(newProblems(),
                  std::vector<Entry>({{"ERROR", "Failed to load language JSON into memory, "
                                                "falling back to English..."}}));
        EXPECT_EQ(l10n.get("menu"), String("Menu"));
    }
}

TEST_F(L10nTest, TextsReadBeforeAFailureStayUnlessEnglishHasThem) {
    // The order of members matters. "de.only" and "menu" come before the number that stops the
    // reading, "back" after it.
    writeLang("de_DE", R"({"de.only": "Nur hier", "menu": "Menü", "ok": 5, "back": "Zurück"})");
    L10n l10n;
    l10n.loadLanguage(String("de_DE"));
    // English lacks this key, so the German text read before the failure is still served.
    EXPECT_EQ(l10n.get("de.only"), String("Nur hier"));
    // "Menü" had been read as well, but English has this key and its text takes precedence after a
    // failure.
    EXPECT_EQ(l10n.get("menu"), String("Menu"));
    EXPECT_EQ(l10n.get("back"), String("Back"));
}

// ---- broken English file, missing directory ----

TEST_F(L10nTest, BrokenEnglishFileEndsTheProgram) {
    std::string const prefix = "Failed to deserialize English JSON: ";
    struct Case {
        char const* name;
        bool present;
        std::string bytes;
        // The whole message, with no fallback ending, as there is nothing left to fall back to.
        // The last case shows the difference in strictness: a wrong format in another language
        // costs that one text, in English it ends the program.
        std::string fatal;
    } const cases[] = {
        {"missing file", false, "",
         "Failed to load English JSON into memory, something's gone horribly wrong"},
        {"empty file", true, "", prefix + "File is empty"},
        {"broken JSON", true, "{\n\"menu\" \"Menu\"}",
         prefix + "Missing a colon after a name of object member. at 2:8"},
        {"array root", true, "[\"menu\"]", prefix + "Root type is not object"},
        {"number value", true, R"({"menu": "Menu", "ok": 1})",
         prefix + "Value of key \"ok\" must be of type string"},
        {"format taking other arguments", true, R"({"results.sprint.time": "%s"})",
         prefix + "Value of key \"results.sprint.time\" is not a valid format"},
    };
    // A valid German file, to show that it does not save the program when English is broken.
    writeLang("de_DE", R"({"menu": "Menü"})");
    for (Case const& c : cases) {
        // Removes the valid English file from SetUp, or the one from the case before.
        std::filesystem::remove(langFile("en_US.json"));
        if (c.present) {
            writeLang("en_US", c.bytes);
        }
        // English is read first whatever the language, so both end the same way.
        for (char const* code : {"en_US", "de_DE"}) {
            SCOPED_TRACE(std::string(c.name) + ", loading " + code);
            // The block runs in a child process, so the exit does not end the test run. It must
            // exit with code 1 and print the message on stderr. The expected text stops at the
            // colon after the file name, so it does not depend on the source line.
            EXPECT_EXIT(
                {
                    L10n l10n;
                    l10n.loadLanguage(String(code));
                },
                ::testing::ExitedWithCode(1),
                ::testing::AllOf(::testing::HasSubstr("FATAL src/config/l10n.cpp:"),
                                 ::testing::HasSubstr(c.fatal)));
            // The message must reach the log file before the process ends; this reads it back in
            // the parent.
            EXPECT_EQ(lastEntry(), (Entry{"FATAL", c.fatal}));
        }
    }
}

TEST_F(L10nTest, MissingDirectoryEndsTheProgram) {
    // The folder itself is gone here, unlike after clearLang, which leaves an empty one.
    std::filesystem::remove_all(romfs / "lang");
    // Said on stderr too, for whoever started the program.
    EXPECT_EXIT(L10n::getCodes(), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("FATAL src/config/l10n.cpp:"));
    EXPECT_EQ(lastEntry(),
              (Entry{"FATAL", "Failed to open translation directory! Is the ROMFS messed up?"}));
}

// ---- the list of languages and their flags ----

TEST_F(L10nTest, CodesAreTheNamesOfJsonFiles) {
    // The cases use just the message of these two entries; the level is checked in the loop.
    Entry const nonJson{"WARN", "Found non-JSON file in translation directory"};
    Entry const noExtension{"WARN", "Found file without extension in translation directory"};
    struct Case {
        char const* name;
        std::vector<std::string> files;
        // In ascending order, as the btree_set is iterated, not in the order of `files`. The code
        // is cut at the first dot while the extension is what follows the last: "e.txt.json" is a
        // JSON file with the code "e".
        std::vector<std::string> codes;
        // A multiset because the order in which a folder is listed is not fixed, while the count
        // matters: the case with "b.JSON" and "c.jsonx" expects the same warning four times.
        std::multiset<std::string> warnings;
    } const cases[] = {
        {"JSON files, a text file, a dot file",
         {"en_US.json", "de_DE.json", "notes.txt", ".keep"},
         {"de_DE", "en_US"},
         {nonJson.message}},
        {"name without a dot", {"en_US.json", "README"}, {"en_US"}, {noExtension.message}},
        {"the code ends at the first dot", {"en_US.json", "pt.BR.json"}, {"en_US", "pt"}, {}},
        {"dot files are skipped silently", {".hidden.json", ".git", "en_US.json"}, {"en_US"}, {}},
        {"the extension is the last part, compared exactly",
         {"a.json.txt", "b.JSON", "c.jsonx", "d.", "e.txt.json"},
         {"e"},
         {nonJson.message, nonJson.message, nonJson.message, nonJson.message}},
        {"a name that is only the extension", {"json"}, {}, {noExtension.message}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the en_US.json from SetUp, which would otherwise show up among the codes.
        clearLang();
        for (std::string const& file : c.files) {
            // The content plays no part, as the codes come from the names.
            writeFile(langFile(file), "{}");
        }
        // Called for its side effect: entries logged up to here count as seen, so the warnings
        // below come from getCodes.
        newEntries();
        absl::btree_set<String> codes = L10n::getCodes();
        std::vector<std::string> got;
        for (String const& code : codes) {
            got.emplace_back(code.c_str(), code.size());
        }
        EXPECT_EQ(got, c.codes);
        std::multiset<std::string> warnings;
        for (Entry const& e : newProblems()) {
            EXPECT_EQ(e.level, "WARN") << e.message;
            warnings.insert(e.message);
        }
        EXPECT_EQ(warnings, c.warnings);
    }
}

// The list cuts "pt.BR.json" to "pt", but loading "pt" looks for pt.json, which does not exist. A
// listed code is therefore no promise that its file can be loaded; the user gets English and one
// error.
TEST_F(L10nTest, CodeOfADottedNameHasNoFileAndGivesEnglish) {
    writeFile(langFile("pt.BR.json"), R"({"menu": "Cardápio"})");
    // An ASSERT, because the rest is pointless unless the code is really listed.
    ASSERT_EQ(L10n::getCodes().count(String("pt")), 1u);
    L10n l10n;
    l10n.loadLanguage(String("pt"));
    EXPECT_EQ(l10n.get("menu"), String("Menu"));
    EXPECT_EQ(
        newProblems(),
        std::vector<Entry>(
            {{"ERROR", "Failed to load language JSON into memory, falling back to English..."}}));
}

// A plain TEST without the fixture, as no folders are involved. 13 is the answer for a code not in
// the table, the empty one included, and case counts: "en_us" gives 13, not 7.
TEST(L10nFlags, EachCodeOfTheTableHasItsFlag) {
    struct Case {
        char const* code;
        unsigned int flag;
    } const cases[] = {
        {"bg_BG", 1},  {"pt_BR", 2},  {"de_DE", 3},  {"ja_JP", 4},  {"pl_PL", 5},
        {"ru_RU", 6},  {"en_US", 7},  {"mk_MK", 8},  {"fr_FR", 9},  {"da_DK", 10},
        {"nb_NO", 11}, {"id_ID", 12}, {"xx_XX", 13}, {"en_us", 13}, {"", 13},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(L10n::getFlag(String(c.code)), c.flag) << c.code;
    }
}

// ---- codes that cannot be file names ----

TEST_F(L10nTest, OnlyPlainCodesBecomePaths) {
    // The longest code accepted has 22 characters; the next constant is one over the limit.
    std::string const twentyTwo = "abcdefghijklmnopqrstuv";
    std::string const twentyThree = twentyTwo + "w";
    struct Case {
        char const* name;
        std::string code;
        // The file is put where the code would lead if it were simply pasted into the path, so
        // "../x" gets x.json beside the lang folder. A refusal is then due to the code and not to
        // a missing file.
        std::string file; // under the romfs folder, holding {"menu": code}
        bool accepted;
    } const cases[] = {
        {"language and region", "de_DE", "lang/de_DE.json", true},
        {"letters, digits, - and _", "x-9_Z", "lang/x-9_Z.json", true},
        {"22 characters", twentyTwo, "lang/" + twentyTwo + ".json", true},
        {"23 characters", twentyThree, "lang/" + twentyThree + ".json", false},
        {"empty", "", "lang/.json", false},
        {"parent directory", "../x", "x.json", false},
        {"sub-directory", "a/b", "lang/a/b.json", false},
        {"format directive", "x%s", "lang/x%s.json", false},
        {"blank", "de DE", "lang/de DE.json", false},
        {"non-ASCII letter", "d\xc3\xa9", "lang/d\xc3\xa9.json", false},
        {"NUL inside", std::string("de_DE\0x", 7), "lang/de_DE.json", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is the code itself, so the look-up below shows which file was read.
        writeFile(romfs / c.file, jsonObject({{"menu", c.code}}));
        L10n l10n;
        // The length is passed along so that the code with a NUL arrives with all 7 bytes, not as
        // the 5 of "de_DE".
        l10n.loadLanguage(String(c.code.data(), unsigned(c.code.size())));
        String menu = l10n.get("menu");
        if (c.accepted) {
            EXPECT_EQ(std::string(menu.c_str(), menu.size()), c.code);
            EXPECT_EQ(newProblems(), std::vector<Entry>{});
        } else {
            // A refused code has an error of its own, different from that of a missing file, which
            // shows that the check on the code made the decision.
            EXPECT_EQ(menu, String("Menu"));
            EXPECT_EQ(newProblems(),
                      std::vector<Entry>(
                          {{"ERROR", "Invalid language code, falling back to English..."}}));
        }
    }
}

// ---- texts used as printf formats ----

TEST_F(L10nTest, FormatTextsMustTakeTheirCallersArguments) {
    // A format passes when its conversions match the caller's arguments in number, order and type.
    // Signedness counts: %d is refused for an unsigned argument and %u for an int. So are *,
    // numbered arguments, %n, and length modifiers other than the l in %lf. %% takes no argument.
    // Width and precision end at 99: "%99.99f" passes, "%100f" does not.
    struct Case {
        char const* key;
        std::string text;
        bool accepted;
    } const cases[] = {
        // "sprint.info": lines and goal (unsigned int), time and pieces per second (double)
        {"sprint.info", "Reihen: %u/%u\nZeit: %.3f s\nPPS: %.2f", true},
        {"sprint.info", "%x %o %e %g", true},
        {"sprint.info", "100%% %-4u %04u %+.1f % .2E", true},
        {"sprint.info", "%#x %#o %#f %lf", true},
        {"sprint.info", "%u %u %F %A %%", true},
        {"sprint.info", "%u %u %.f %99.99f", true},
        {"sprint.info", "%u %u %f %f\0%n", true}, // printf stops at the NUL
        {"sprint.info", "%u %u %.3f", false},
        {"sprint.info", "%u %u %.3f %.2f %u", false},
        {"sprint.info", "%d %u %f %f", false},
        {"sprint.info", "%u %u %d %f", false},
        {"sprint.info", "%u %u %f %s", false},
        {"sprint.info", "%u %u %f %f %n", false},
        {"sprint.info", "%u %u %f %n", false},
        {"sprint.info", "%*u %u %f %f", false},
        {"sprint.info", "%u %.*u %f %f", false},
        {"sprint.info", "%1$u %2$u %3$f %4$f", false},
        {"sprint.info", "%lu %u %f %f", false},
        {"sprint.info", "%hu %u %f %f", false},
        {"sprint.info", "%zu %u %f %f", false},
        {"sprint.info", "%u %u %Lf %f", false},
        {"sprint.info", "%#u %u %f %f", false},
        {"sprint.info", "%c %u %f %f", false},
        {"sprint.info", "%p %u %f %f", false},
        {"sprint.info", "%'u %u %f %f", false},
        {"sprint.info", "%u %u %f %f %", false},
        {"sprint.info", "%u %u %f %f %5%", false},
        {"sprint.info", "%u %u %100f %f", false},
        {"sprint.info", "%u %u %.100f %f", false},
        {"sprint.info", "%u %u\0%f %f", false},
        {"sprint.info", "Reihen", false},
        // "sprint.times.info": lines (int), time and pieces per second (double), date (string)
        {"sprint.times.info", "Reihen: %d\nZeit: %.3f s\nPPS: %.2f\nDatum: %s", true},
        {"sprint.times.info", "%i %.3e %G %.10s", true},
        {"sprint.times.info", "%+5d %f %f %-20s", true},
        {"sprint.times.info", "%u %f %f %s", false},
        {"sprint.times.info", "%d %f %f", false},
        {"sprint.times.info", "%d %f %f %s %s", false},
        {"sprint.times.info", "%d %f %s %f", false},
        {"sprint.times.info", "%d %f %f %ls", false},
        {"sprint.times.info", "%d %f %f %05s", false},
        {"sprint.times.info", "%d %f %f %#s", false},
        {"sprint.times.info", "%#d %f %f %s", false},
        {"sprint.times.info", "%ld %f %f %s", false},
        {"sprint.times.info", "%lld %f %f %s", false},
        // "results.sprint.time": the run's time (double)
        {"results.sprint.time", "Zeit: %.3f s", true},
        {"results.sprint.time", "%f", true},
        {"results.sprint.time", "100%%: %8.3g", true},
        {"results.sprint.time", "Zeit", false},
        {"results.sprint.time", "%d", false},
        {"results.sprint.time", "%f %f", false},
        {"results.sprint.time", "%s", false},
        {"results.sprint.time", "%n", false},
        {"results.sprint.time", "%jd", false},
    };
    // The text expected after a rejection, per format key. A new key among the cases needs an
    // entry here, or at() throws.
    std::map<std::string, std::string> const english = {{"sprint.info", INFO_EN},
                                                        {"sprint.times.info", TIMES_EN},
                                                        {"results.sprint.time", TIME_EN}};
    for (Case const& c : cases) {
        // Escaped like JSON, so that line breaks in a format do not split the trace.
        SCOPED_TRACE(std::string(c.key) + ": " + jsonString(c.text));
        // "menu" sits beside the format to show that a bad format does not spoil the rest of the
        // file.
        writeLang("de_DE", jsonObject({{"menu", "Menü"}, {c.key, c.text}}));
        L10n l10n;
        l10n.loadLanguage(String("de_DE"));
        StringView key(c.key, std::strlen(c.key));
        String text = l10n.get(key);
        // The accepted text must come back unchanged, conversions included. For a refused one such
        // as "%u %u %f %s", where %s would take a double for a pointer, the English format is
        // served.
        EXPECT_EQ(std::string(text.c_str(), text.size()), c.accepted ? c.text : english.at(c.key));
        EXPECT_EQ(l10n.get("menu"), String("Menü"));
        std::vector<Entry> expected;
        // Unlike a parse error, this message ends with the English text being used for one key,
        // and German stays in force for the others.
        if (!c.accepted) {
            expected.push_back(
                {"ERROR", "Failed to deserialize language JSON: Value of key \"" +
                              std::string(c.key) +
                              "\" is not a valid format\nUsing the English text..."});
        }
        EXPECT_EQ(newProblems(), expected);
    }
}

// With the format refused and no English text for it, the key is what remains. It holds no percent
// sign, so as a printf format it takes no arguments. English loads without the key: a format is
// checked when present, not demanded.
TEST_F(L10nTest, RejectedFormatWithoutEnglishTextShowsTheKey) {
    writeLang("en_US", R"({"menu": "Menu"})");
    writeLang("de_DE", R"({"results.sprint.time": "%n"})");
    L10n l10n;
    l10n.loadLanguage(String("de_DE"));
    EXPECT_EQ(l10n.get("results.sprint.time"), String("results.sprint.time"));
}

// ---- switching at run time ----

// Loading de_DE, en_US, de_DE reads English twice: when de_DE first needs it, and when
// de_DE needs it again after English had become the current language. Seen here by
// replacing the English file between the calls and watching which texts are served.
TEST_F(L10nTest, SwitchingReadsEnglishOnlyWhenItIsNotHeld) {
    // Puts a numbered English file on disk. The number in a served text then tells which version
    // was in the file when it was last read.
    auto english = [&](int version) {
        std::string v = std::to_string(version);
        writeLang("en_US", jsonObject({{"menu", "Menu " + v}, {"back", "Back " + v}}));
    };
    // German has no "back", so that key shows the English held behind it, while "menu" shows the
    // current language.
    writeLang("de_DE", R"({"menu": "Menü"})");
    // One catalog for the whole test, because what it keeps between calls is being tested.
    L10n l10n;

    english(1);
    l10n.loadLanguage(String("de_DE")); // read 1
    EXPECT_EQ(l10n.get("menu"), String("Menü"));
    EXPECT_EQ(l10n.get("back"), String("Back 1"));

    english(2);
    l10n.loadLanguage(String("en_US")); // the held English becomes current; no read
    // The file already says "Menu 2"; getting "Menu 1" proves that it was not read.
    EXPECT_EQ(l10n.get("menu"), String("Menu 1"));
    EXPECT_EQ(l10n.get("back"), String("Back 1"));

    english(3);
    l10n.loadLanguage(String("de_DE")); // read 2
    EXPECT_EQ(l10n.get("menu"), String("Menü"));
    EXPECT_EQ(l10n.get("back"), String("Back 3"));

    english(4);
    l10n.loadLanguage(String("de_DE")); // English still held; no read
    // "Back 4" here would mean that the file had been read again.
    EXPECT_EQ(l10n.get("back"), String("Back 3"));

    EXPECT_EQ(newProblems(), std::vector<Entry>{});
}

// ---- the shipped language files ----

// Every key the program looks up.
char const* const PROGRAM_KEYS[] = {
    "sprint.info",
    "on",
    "off",
    "paused.title",
    "paused.resume",
    "results.restart",
    "menu",
    "results.dead",
    "results.sprint.time",
    "results.sprint.times",
    "notsaved",
    "mainmenu.play",
    "mainmenu.settings",
    "mainmenu.games",
    "mainmenu.languages",
    "exit",
    "modeselect.title",
    "modeselect.normal",
    "modeselect.sprint",
    "back",
    "sprintselect.title",
    "sprintselect.twenty",
    "sprintselect.forty",
    "sprintselect.custom",
    "sprint.times.info",
    "sprint.times.table.time",
    "sprint.times.table.date",
    "sprint.times.table.lines",
    "sprint.times.nogames",
    "settings.tip",
    "save",
    "cancel",
    "settings.gameplay.title",
    "settings.visual.title",
    "settings.gameplay.das",
    "settings.gameplay.arr",
    "settings.gameplay.droptimer",
    "settings.gameplay.keybinds",
    "settings.visual.usetextures",
    "keybindselect.title",
    "keybindselect.tip",
    "reset",
    "keybindselect.left",
    "keybindselect.right",
    "keybindselect.rotatecw",
    "keybindselect.rotateccw",
    "keybindselect.softdrop",
    "keybindselect.harddrop",
    "keybindselect.hold",
    "languageselect.select",
    "loadfailed.config",
    "loadfailed.games",
    "loadfailed.keybinds",
    "loadfailed.heldback",
    "ok",
};

// Has to stay in ascending order, as it is compared element by element with the sorted codes from
// getCodes. A new language needs a place here and a flag below 13.
char const* const SHIPPED_CODES[] = {"bg_BG", "da_DK", "de_DE", "en_US", "fr_FR", "id_ID",
                                     "ja_JP", "mk_MK", "nb_NO", "pl_PL", "pt_BR", "ru_RU"};

// Code points of UTF-8 text; false on a malformed sequence, an overlong form or a
// surrogate.
bool decodeUtf8(std::string const& text, std::vector<uint32_t>& out) {
    // On failure `out` keeps the code points decoded before the bad sequence, so callers must look
    // at the result first.
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        // The number of bytes that follow the lead byte: 0xC3 >> 5 is 6, so one follows. 9 marks a
        // byte that cannot start a sequence, such as a continuation byte.
        size_t extra = c < 0x80         ? 0
                       : (c >> 5) == 6  ? 1
                       : (c >> 4) == 14 ? 2
                       : (c >> 3) == 30 ? 3
                                        : 9;
        // The second condition catches a sequence cut off by the end of the text, and keeps the
        // loop below from reading past it.
        if (extra == 9 || i + extra >= text.size()) {
            return false;
        }
        // The mask leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes. For "ü", C3 BC: 0xC3 & 0x1F is 3, shifted by 6 it is 0xC0, and with
        // 0x3C it gives U+00FC.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by `extra`. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        uint32_t const minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

// Runs against the language folder of the build instead of a temporary one. Just the SD folder is
// temporary, so these tests must not write to the language files.
class L10nShipped : public ::testing::Test {
protected:
    void SetUp() override { host::initForTest(sd.path(), testsupport::buildRomfs()); }

    // The members of a shipped file, as a second JSON reader sees them.
    std::map<std::string, std::string> members(std::string const& code) {
        std::string bytes = readFile(testsupport::buildRomfs() + "/lang/" + code + ".json");
        rapidjson::Document doc;
        doc.Parse(bytes.data(), bytes.size());
        std::map<std::string, std::string> out;
        // Reported as a failure without stopping the test; the empty map then fails the
        // comparisons of the caller too.
        if (doc.HasParseError() || !doc.IsObject()) {
            ADD_FAILURE() << code << ".json is not a JSON object";
            return out;
        }
        // Counted, not compared: RapidJSON's iterator comparison is ambiguous in C++20.
        auto m = doc.MemberBegin();
        for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i, ++m) {
            if (!m->value.IsString()) {
                ADD_FAILURE() << code << ": " << m->name.GetString() << " is not a string";
                continue;
            }
            // Assignment lets the last of two equal keys win, as the catalog does, and the
            // explicit length keeps a NUL inside a text.
            out[m->name.GetString()] =
                std::string(m->value.GetString(), m->value.GetStringLength());
        }
        return out;
    }

    TempDir sd;
};

TEST_F(L10nShipped, OneFilePerFlagAndNothingElse) {
    std::vector<std::string> got;
    for (String const& code : L10n::getCodes()) {
        got.emplace_back(code.c_str(), code.size());
    }
    // Equality in both directions: a missing language fails as well as an additional one.
    EXPECT_EQ(got, std::vector<std::string>(std::begin(SHIPPED_CODES), std::end(SHIPPED_CODES)));
    for (std::string const& code : got) {
        // 13 is what getFlag gives for an unknown code, so a shipped language must stay below it.
        EXPECT_LT(L10n::getFlag(String(code.c_str())), 13u) << code;
    }
    // getCodes warns about names that are not JSON files, so a stray file in the shipped folder
    // shows up here.
    EXPECT_EQ(withLevel(logEntries(sd / "3ds/blokfal/log.log"), {"WARN", "ERROR"}),
              std::vector<Entry>{});
}

TEST_F(L10nShipped, EnglishHasEveryKeyAndEveryLanguageTheSameKeys) {
    std::map<std::string, std::string> english = members("en_US");
    // One direction only: English may hold keys that are not in the list, but a listed key must be
    // there.
    for (char const* key : PROGRAM_KEYS) {
        EXPECT_EQ(english.count(key), 1u) << "en_US lacks " << key;
    }
    for (char const* code : SHIPPED_CODES) {
        std::map<std::string, std::string> texts = members(code);
        std::set<std::string> keys;
        for (auto const& [key, text] : texts) {
            keys.insert(key);
            // The catalog treats an empty text as absent, so the player would silently see English
            // or, in the English file, the bare key.
            EXPECT_FALSE(text.empty()) << code << ": " << key << " is empty";
        }
        std::set<std::string> englishKeys;
        for (auto const& [key, text] : english) {
            englishKeys.insert(key);
        }
        // Compared as sets, so a failure shows a key the language lacks as well as one that
        // English does not have.
        EXPECT_EQ(keys, englishKeys) << code;
    }
}

// Each language loads without a single complaint, so its format texts are its own.
TEST_F(L10nShipped, EveryLanguageLoadsWithItsOwnFormats) {
    for (char const* code : SHIPPED_CODES) {
        SCOPED_TRACE(code);
        std::map<std::string, std::string> texts = members(code);
        L10n l10n;
        l10n.loadLanguage(String(code));
        for (char const* key : {"sprint.info", "sprint.times.info", "results.sprint.time"}) {
            String text = l10n.get(StringView(key, std::strlen(key)));
            // A rejected format would come back as the English text and differ from the file. A
            // key missing from the file gives an empty string here, which does not match the
            // fallback either.
            EXPECT_EQ(std::string(text.c_str(), text.size()), texts[key]) << key;
        }
    }
    // The log is never cleared in between, so one look at the end covers all the languages loaded
    // above.
    EXPECT_EQ(withLevel(logEntries(sd / "3ds/blokfal/log.log"), {"WARN", "ERROR", "FATAL"}),
              std::vector<Entry>{});
}

// Goes through the texts by code point rather than by byte, since a glyph belongs to a whole
// character.
TEST_F(L10nShipped, EveryCharacterHasAGlyphInTheSystemFont) {
    for (char const* code : SHIPPED_CODES) {
        for (auto const& [key, text] : members(code)) {
            std::vector<uint32_t> codepoints;
            if (!decodeUtf8(text, codepoints)) {
                ADD_FAILURE() << code << ": " << key << " is not UTF-8";
                continue;
            }
            for (uint32_t cp : codepoints) {
                // A line break has no glyph of its own, and the texts use it to split lines.
                if (cp != '\n') {
                    EXPECT_TRUE(host::fontHasGlyph(cp))
                        << code << ": " << key << " has U+" << std::hex << std::uppercase << cp;
                }
            }
        }
    }
}

} // namespace
