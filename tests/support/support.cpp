// Shared test helpers: temporary folders, files, and runs of the real binary.
#include "support/support.h"

#include "support/process.h"

#include "blokfal.h"
#include "platform/testhooks.h"
#include "util/single.h"

#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace testsupport {

namespace {

// Every test of a program that runs many starts from a fresh process-wide state, as a test
// run alone does: the game's single objects are built anew on the next test's SD folder.
class FreshState : public ::testing::EmptyTestEventListener {
    // GoogleTest calls this once the fixture has been destroyed, so a fixture's own teardown still
    // finds the objects in place.
    void OnTestEnd(::testing::TestInfo const&) override { Single::startOverAll(); }
};

// The value itself carries nothing: its initialiser runs before main() and so installs the
// listener before any test starts. The listener list owns the object and deletes it.
bool const freshStateInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return true;
}();

} // namespace

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "blokfal-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's own
    // buffer and `tmpl` holds the real path afterwards.
    char* made = mkdtemp(tmpl.data());
    if (made == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    dir = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failure without throwing, as a destructor must not let an
    // exception out.
    std::filesystem::remove_all(dir, ec);
}

std::string TempDir::operator/(std::string const& relative) const {
    return dir + "/" + relative;
}

std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char chunk[1 << 16];
    // gcount() is tested and not the stream, because the last, shorter chunk sets the fail state
    // yet still holds bytes. The size test ends the loop on a source that never runs out. A file
    // that cannot be opened reads as empty.
    while (bytes.size() <= MAX_READ && in.read(chunk, sizeof chunk).gcount() > 0) {
        bytes.append(chunk, size_t(in.gcount()));
    }
    if (bytes.size() > MAX_READ) {
        ADD_FAILURE() << path << " is larger than any file a test reads (a device or a pipe?)";
        bytes.clear();
    }
    return bytes;
}

void writeFile(std::string const& path, std::string const& bytes) {
    // An ofstream creates the file but not its folders. A bare file name has an empty parent,
    // which makeDirs() ignores.
    makeDirs(std::filesystem::path(path).parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(std::string const& path) {
    return std::filesystem::exists(path);
}

void makeDirs(std::string const& path) {
    std::error_code ec;
    if (!path.empty()) {
        // Errors are dropped here; a folder that could not be made shows when a file in it is
        // opened.
        std::filesystem::create_directories(path, ec);
    }
}

std::vector<std::string> splitLines(std::string const& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    // A final newline adds no empty line, but a blank line between others is kept: "a\n\nb\n"
    // gives three lines.
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::string buildRomfs() {
    return BLOKFAL_BUILD_ROMFS;
}
std::string sourceDir() {
    return BLOKFAL_SOURCE_DIR;
}

std::vector<std::string> blokfalCommand() {
    // The emulator's words, '|'-separated; empty in a native build.
    std::vector<std::string> command;
    std::string launcher = BLOKFAL_LAUNCHER;
    // For "a|b" the first turn takes "a" and moves start to 2, the second takes "b" and moves it
    // to 4, past the size of 3, which ends the loop.
    for (size_t start = 0; !launcher.empty() && start <= launcher.size();) {
        size_t end = launcher.find('|', start);
        end = end == std::string::npos ? launcher.size() : end;
        command.push_back(launcher.substr(start, end - start));
        start = end + 1;
    }
    command.push_back(BLOKFAL_BINARY);
    return command;
}

RunResult runBlokfal(std::vector<std::string> const& args) {
    std::vector<std::string> command = blokfalCommand();
    // The arguments follow the binary, so a launcher in front passes them on in order.
    command.insert(command.end(), args.begin(), args.end());
    return runProgram(command);
}

RunResult runProgram(std::vector<std::string> const& command, std::vector<std::string> const& env,
                     std::string const& cwd) {
    RunResult result;
    TempDir io;
    // Output goes to files, so a program that prints a lot cannot block on a full pipe while this
    // process waits for it.
    pid_t const pid = spawn(
        {.command = command, .env = env, .cwd = cwd, .out = io / "stdout", .err = io / "stderr"});
    if (pid < 0) {
        ADD_FAILURE() << "could not start " << (command.empty() ? "nothing" : command[0]);
        return result;
    }
    // Waiting comes first so that the files are complete when read; their folder goes away with
    // `io` on return, after the bytes were copied into the result.
    result.status = waitFor(pid);
    result.out = readFile(io / "stdout");
    result.err = readFile(io / "stderr");
    return result;
}

namespace {

// language code -> key -> text, for every language file of the build.
using Texts = std::map<std::string, std::map<std::string, std::string>>;

Texts const& languageTexts() {
    // Read on the first call and kept for the rest of the process, so later changes to the
    // language files are not seen.
    static Texts const all = [] {
        Texts out;
        for (auto const& entry : std::filesystem::directory_iterator(buildRomfs() + "/lang")) {
            std::string text = readFile(entry.path().string());
            rapidjson::Document doc;
            doc.Parse(text.c_str(), text.size());
            // A file that is not a JSON object, or does not parse, adds no language.
            if (!doc.IsObject()) {
                continue;
            }
            // The file name without its extension is the language code that captions() looks up.
            auto& language = out[entry.path().stem().string()];
            // Counted: clang finds rapidjson's iterator comparison ambiguous in C++20.
            auto m = doc.MemberBegin();
            for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i, ++m) {
                if (m->value.IsString()) {
                    language[m->name.GetString()] = m->value.GetString();
                }
            }
        }
        return out;
    }();
    return all;
}

} // namespace

std::string caption(std::string const& key) {
    std::vector<std::string> all = captions(key);
    if (all.empty()) {
        ADD_FAILURE() << "no English text for \"" << key << "\"";
        return key;
    }
    return all.front();
}

std::vector<std::string> captions(std::string const& key) {
    std::vector<std::string> out;
    Texts const& all = languageTexts();
    auto english = all.find("en_US");
    // English goes first because caption() takes the front entry; the others follow in the map's
    // order of codes. Equal texts from several languages stay in the list.
    if (english != all.end() && english->second.count(key)) {
        out.push_back(english->second.at(key));
    }
    for (auto const& [code, texts] : all) {
        auto it = texts.find(key);
        if (code != "en_US" && it != texts.end()) {
            out.push_back(it->second);
        }
    }
    return out;
}

std::string keptScreenshot(std::string const& name) {
    char const* dir = std::getenv("BLOKFAL_SCREENSHOT_DIR");
    // Unset and empty both mean that no screenshot is kept, and the empty result tells the caller
    // so.
    if (dir == nullptr || *dir == '\0') {
        return {};
    }
    makeDirs(dir);
    return std::string(dir) + "/" + name + ".png";
}

void DeviceTest::SetUp() {
    // GoogleTest builds a new fixture for each test, so each gets its own empty SD folder.
    host::initForTest(sd.path(), buildRomfs());
}

std::string DeviceTest::dataFile(std::string const& name) const {
    return sd / ("3ds/blokfal/" + name);
}

void runFrame(unsigned held, double dt, bool touched, unsigned short x, unsigned short y) {
    FixedTimer timer(dt);
    // The input is handed over before the frame runs; the time step reaches the frame through the
    // timer.
    host::setNextScan(held, touched, x, y);
    blokfalFrame(timer);
}

std::vector<std::string> stepFrame(unsigned held, double dt, bool touched, unsigned short x,
                                   unsigned short y) {
    runFrame(held, dt, touched, x, y);
    // Fetched straight after the frame, before another one can run.
    return host::lastFrameLog();
}

} // namespace testsupport
