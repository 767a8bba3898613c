// The host's command line through the real binary: errors, --help, --version.
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

using testsupport::runBlokfal;

// Starts the real binary with one command line after another and checks its exit status, stdout
// and stderr. Refused command lines come from two tables: bare options that must stop with status
// 2, and runs that first get a data folder and assets, then hit something they cannot do. Both
// tables expect a single stderr line containing the row's "mentions" text. The other tests read
// --help and --version. One of them parses the help text and compares it with the README, so a
// change to the listed options has to be made in both places.
struct BadOptions {
    char const* name;
    std::vector<std::string> args;
    char const* mentions; // the message names the problem
};

TEST(HostOptions, BadOptionsStopWithStatusTwoAndOneLine) {
    // Where two options clash, the row names the one the message must blame, whatever the order on
    // the command line: --clock-ms is blamed although it stands before --verify-replay.
    const std::vector<BadOptions> cases = {
        {"unknown option", {"--bogus"}, "--bogus"},
        {"stray argument", {"game.3dsx"}, "game.3dsx"},
        {"scale without value", {"--scale"}, "--scale"},
        {"scale zero", {"--scale", "0"}, "--scale"},
        {"scale nine", {"--scale", "9"}, "--scale"},
        {"scale not a number", {"--scale", "2x"}, "--scale"},
        {"frames without headless", {"--frames", "3"}, "--frames"},
        {"input without headless", {"--input", "x.txt"}, "--input"},
        {"screenshot without headless", {"--screenshot", "1:a.png"}, "--screenshot"},
        {"draw log without headless", {"--draw-log", "1:a.txt"}, "--draw-log"},
        {"clock without headless", {"--clock-ms", "5"}, "--clock-ms"},
        {"scale with headless", {"--headless", "--scale", "2"}, "--scale"},
        {"frames zero", {"--headless", "--frames", "0"}, "--frames"},
        {"frames negative", {"--headless", "--frames", "-2"}, "--frames"},
        {"clock not a number", {"--headless", "--clock-ms", "soon"}, "--clock-ms"},
        {"screenshot without frame", {"--headless", "--screenshot", "a.png"}, "--screenshot"},
        {"screenshot frame zero", {"--headless", "--screenshot", "0:a.png"}, "--screenshot"},
        {"screenshot not png", {"--headless", "--screenshot", "2:a.bmp"}, "--screenshot"},
        {"screenshot without file", {"--headless", "--screenshot", "2:"}, "--screenshot"},
        {"draw log bad frame", {"--headless", "--draw-log", "x:f.txt"}, "--draw-log"},
        {"sdmc without value", {"--sdmc"}, "--sdmc"},
        {"missing input file", {"--headless", "--input", "/nonexistent/in.txt"}, "in.txt"},
        {"input is a folder", {"--headless", "--input", "/"}, "/: cannot read"},
        {"volume above 100", {"--volume", "101"}, "--volume"},
        {"volume negative", {"--volume", "-1"}, "--volume"},
        {"volume not a number", {"--volume", "loud"}, "--volume"},
        {"volume with headless", {"--headless", "--volume", "50"}, "--volume"},
        {"sound log without value", {"--headless", "--sound-log"}, "--sound-log"},
        {"sound log not writable",
         {"--headless", "--sound-log", "/nonexistent/sounds.txt"},
         "/nonexistent/sounds.txt"},
        {"input is a device", {"--headless", "--input", "/dev/zero"}, "/dev/zero: cannot read"},
        {"verify without headless", {"--verify-replay", "r.mp"}, "--verify-replay"},
        {"verify without file", {"--headless", "--verify-replay"}, "--verify-replay"},
        {"verify with an input script",
         {"--headless", "--verify-replay", "r.mp", "--input", "x.txt"},
         "--verify-replay"},
        {"verify with a folder for the SD card",
         {"--headless", "--verify-replay", "r.mp", "--sdmc", "/tmp"},
         "--sdmc"},
        {"verify with frames",
         {"--headless", "--verify-replay", "r.mp", "--frames", "3"},
         "--frames"},
        {"verify with a screenshot",
         {"--headless", "--verify-replay", "r.mp", "--screenshot", "1:a.png"},
         "--screenshot"},
        {"verify with a clock",
         {"--headless", "--clock-ms", "5", "--verify-replay", "r.mp"},
         "--clock-ms"},
        {"verify with a recording",
         {"--headless", "--verify-replay", "r.mp", "--record-input", "in.txt"},
         "--record-input"},
        {"version with more", {"--version", "--headless"}, "--version"},
        {"version with a word", {"--version", "now"}, "--version"},
        {"help with more", {"--headless", "--help"}, "--help"},
        {"version with a value", {"--version=2"}, "--version"},
        {"record without file", {"--headless", "--record-input"}, "--record-input"},
        {"record into a missing folder",
         {"--headless", "--record-input", "/nonexistent/in.txt"},
         "/nonexistent/in.txt: cannot write"},
    };
    for (BadOptions const& c : cases) {
        testsupport::RunResult r = runBlokfal(c.args);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        // Must stop the test here: on an empty string size() - 1 wraps to npos, which is also what
        // find returns, so the one-line check below would pass.
        ASSERT_FALSE(r.err.empty()) << c.name;
        // The first newline has to be the last character. "bad\n" gives 3 == 3, while "a\nb\n"
        // gives 1 against 3 and text without a newline gives npos.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.name << ": " << r.err;
    }
}

// One run that gets past option parsing or fails on a path or the display; the expected status is
// per row because a missing display ends with 1 and the others with 2.
struct FailedRun {
    char const* name;
    std::vector<std::string> args; // after --sdmc <fresh folder> --romfs <the build's>
    // NAME=value settings handed to runProgram for this run.
    std::vector<std::string> env;
    int status;
    char const* mentions;
};

// Runs that cannot do what they were asked stop with one line naming the problem.
TEST(HostOptions, RunsThatCannotDoWhatWasAskedSayWhyAndFail) {
    testsupport::TempDir dir;
    // A plain file serves two rows: given as the SD folder itself, and as the parent of file/sd,
    // which cannot be created beneath it. The folder "no" is never made, so writing no/x.png or
    // no/x.txt fails.
    testsupport::writeFile(dir / "file", "not a folder");
    const std::vector<FailedRun> cases = {
        {"no display", {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 1, "no display"},
        {"sdmc is a file", {"--headless", "--sdmc", dir / "file"}, {}, 2, "file is not a folder"},
        {"sdmc inside a file",
         {"--headless", "--sdmc", dir / "file/sd"},
         {},
         2,
         "sd cannot be created"},
        {"screenshot unwritable",
         {"--headless", "--screenshot", "1:" + dir / "no/x.png"},
         {},
         2,
         "no/x.png"},
        {"draw log unwritable",
         {"--headless", "--draw-log", "1:" + dir / "no/x.txt"},
         {},
         2,
         "no/x.txt"},
        {"screenshot frame never reached",
         {"--headless", "--frames", "3", "--screenshot", "5:" + dir / "late.png"},
         {},
         2,
         "before frame 5 of --screenshot"},
    };
    for (FailedRun const& c : cases) {
        testsupport::TempDir sd;
        // These come before the row's own arguments, so a row with its own --sdmc passes the
        // option twice and expects the later value to count.
        std::vector<std::string> args = {"--sdmc", sd.path(), "--romfs", testsupport::buildRomfs()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Assembled by hand because the run needs the row's environment as well as its arguments.
        std::vector<std::string> command = testsupport::blokfalCommand();
        command.insert(command.end(), args.begin(), args.end());
        testsupport::RunResult r = testsupport::runProgram(command, c.env);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        ASSERT_FALSE(r.err.empty()) << c.name;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.name << ": " << r.err;
    }
    // The run with --frames 3 ended before frame 5, so it must not leave a picture behind.
    EXPECT_FALSE(testsupport::fileExists(dir / "late.png"));
}

TEST(HostOptions, HelpListsTheOptionsAndTheKeyboardMap) {
    testsupport::RunResult r = runBlokfal({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Each option is searched for together with its value's placeholder, so renaming DIR or MS in
    // the help fails here too.
    for (char const* needle :
         {"--headless", "--sdmc DIR", "--romfs DIR", "--scale N", "--clock-ms MS", "--frames N",
          "--input FILE", "--screenshot N:FILE.png", "--draw-log N:FILE", "--version", "--volume N",
          "--sound-log FILE", "--verify-replay FILE", "--record-input FILE"}) {
        EXPECT_NE(r.out.find(needle), std::string::npos) << needle;
    }
    // One line per mapping: host key, then the button it stands for.
    for (char const* mapping :
         {R"(arrows\s+D-pad)", R"(\bX\s+B\b)", R"(\bZ\s+Y\b)", R"(\bC\s+A\b)", R"(\bV\s+X\b)",
          R"(Space\s+circle pad up)", R"(Enter\s+A\b)", R"(Escape\s+START)", R"(Backspace\s+B\b)",
          R"(Tab\s+SELECT)", R"(I J K L\s+move the pointer)", R"(\bU\s+tap)", R"(F11\s+fullscreen)",
          R"(Q / W\s+ZL / ZR)", R"(A / S\s+L / R)", R"(\bM\s+mute)"}) {
        // A search, not a full match, since the mapping is one piece of the whole help. \s+ leaves
        // the column width free, and \b keeps a single-letter key from matching the end of a
        // longer word.
        EXPECT_TRUE(std::regex_search(r.out, std::regex(mapping))) << mapping;
    }
}

// The README's section on the options shows the help's usage as it is, names every option
// the help lists, and no other.
TEST(HostOptions, TheReadmeListsTheOptionsOfTheHelp) {
    testsupport::RunResult const help = runBlokfal({"--help"});
    ASSERT_EQ(help.status, 0);
    std::string const readme = testsupport::readFile(testsupport::sourceDir() + "/README.md");
    size_t const start = readme.find("## Host options\n");
    ASSERT_NE(start, std::string::npos);
    // Searching from start + 1 skips this section's own heading. "### " subheadings do not match
    // "\n## " and stay inside. For the last section find returns npos, and substr cuts the huge
    // count down to the end of the file.
    std::string const section = readme.substr(start, readme.find("\n## ", start + 1) - start);

    std::string usage;
    std::vector<std::string> synopses;
    std::set<std::string> names;
    bool inUsage = false;
    bool inOptions = false;
    for (std::string const& line : testsupport::splitLines(help.out)) {
        // A heading switches its flag on and the next blank line switches it off, so each block
        // must follow its heading directly and contain no blank line.
        inUsage = line == "Usage:" || (inUsage && !line.empty());
        inOptions = line == "Options:" || (inOptions && !line.empty());
        if (inUsage && line != "Usage:") {
            // Drops the two-space indent, because the README shows the usage unindented. Blank
            // lines have already cleared the flag and do not get here.
            usage += line.substr(2) + "\n";
        }
        // Deeper-indented continuation lines of a description do not start this way and are
        // skipped.
        if (inOptions && line.starts_with("  --")) {
            // The synopsis ends at the first double space after the indent. In "  --scale N  text"
            // that is position 11, so 9 characters are taken: "--scale N". The search starts at 2
            // or it would find the indent itself.
            std::string const synopsis = line.substr(2, line.find("  ", 2) - 2);
            synopses.push_back(synopsis);
            // Cuts off the placeholder: "--scale N" becomes "--scale". An option without a value
            // has no space, so find gives npos and the whole synopsis is kept.
            names.insert(synopsis.substr(0, synopsis.find(' ')));
        }
    }
    // Without this, a renamed "Options:" heading would leave the list empty and the synopsis loop
    // below would check nothing.
    ASSERT_FALSE(synopses.empty()) << help.out;
    // Including both code fences means the block must hold exactly the usage lines, with none
    // added before or after.
    EXPECT_NE(section.find("```\n" + usage + "```\n"), std::string::npos)
        << "the README's usage is not the help's:\n"
        << usage;
    // First direction: what the help lists must be in the README, placeholder included.
    for (std::string const& synopsis : synopses) {
        EXPECT_NE(section.find(synopsis), std::string::npos) << synopsis;
    }
    // Needs a letter after the two dashes, so a Markdown rule such as "---" is not taken for an
    // option.
    std::regex const option("--[a-z][a-z-]*");
    // Second direction: each long option in the section must be in the help's list. This covers
    // the usage block and any example, so another tool's long option quoted there would fail. The
    // iterator refers to section and option, which must outlive the loop.
    for (std::sregex_iterator it(section.begin(), section.end(), option), end; it != end; ++it) {
        EXPECT_TRUE(names.count(it->str())) << it->str() << " is not an option";
    }
}

TEST(HostOptions, VersionNamesTheCommit) {
    testsupport::RunResult r = runBlokfal({"--version"});
    EXPECT_EQ(r.status, 0);
    // Matches the entire output, so nothing may precede or follow the line. The version number is
    // spelled out here and has to be updated with the program's; the commit is seven lower-case
    // hex digits.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("blokfal 1\\.6\\.9-[0-9a-f]{7}\n"))) << r.out;
}

} // namespace
