// One scripted headless session with a finished sprint and the records table, run by a given
// build of the game: the files it leaves and its draw logs.
#include "e2e/recorded_sprint.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "e2e/menus_script.h"

namespace recorded {

namespace {

// Puts the highest of the low `bytes` bytes first, as MessagePack stores numbers: 1'700'000'000 in
// 4 bytes becomes 65 53 f1 00.
std::string bigEndian(uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        out += char(value >> (8 * i));
    }
    return out;
}

// The byte cb marks a 64-bit float in MessagePack; memcpy takes the bits of the double unchanged.
std::string f64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return "\xcb" + bigEndian(bits, 8);
}

} // namespace

std::string storedRecords() {
    std::string out = "\x92";
    // A map of three entries, without "lines". "date" is a literal of its own because the escape
    // \xa4 would otherwise take in the hex digits "da" after it.
    out += "\x83\xa4time" + f64(30.25) +
           "\xa4"
           "date"
           "\xcf" +
           bigEndian(5'000'000'000ull, 8) + "\xa3pps" + f64(2.5);
    // Four entries this time, with "lines" as 28 hex, which is 40. This date fits in 32 bits,
    // hence the marker ce instead of cf.
    out += "\x84\xa4time" + f64(61.5) +
           "\xa4"
           "date"
           "\xce" +
           bigEndian(1'700'000'000u, 4) + "\xa3pps" + f64(2.0) + "\xa5lines\x28";
    return out;
}

std::vector<std::string> sortedLines(std::string const& log) {
    std::vector<std::string> lines = testsupport::splitLines(log);
    std::sort(lines.begin(), lines.end());
    return lines;
}

Session play(std::vector<std::string> const& command, testsupport::TempDir const& dir,
             std::string const& finished, long result) {
    std::string const sd = dir / "sdmc";
    testsupport::writeFile(sd + "/3ds/blokfal/games.mp", storedRecords());

    Session session;
    // With result = 1000 the tap falls on frame 1002, the table shows at 1003, the press comes at
    // 1005 and the scrolled table at 1006.
    long const r0 = result + 2; // the first free scan on the result screen
    session.table = r0 + 1;
    session.scrolled = r0 + 4;
    menutest::Script script;
    script.raw(finished);
    script.tap(r0, menutest::at::SPRINT_TIMES).press(r0 + 3, "DDOWN");
    testsupport::writeFile(dir / "input.txt", menutest::placed(sd, script).text());

    std::vector<long> frames = {result - 30, result - 1, result, session.table, session.scrolled};
    session.screenshot = dir / "table.png";
    std::vector<std::string> run = command;
    // The options go after the whole command, which may be an emulator followed by the binary.
    run.insert(run.end(),
               {"--headless", "--clock-ms", "1000", "--sdmc", sd, "--input", dir / "input.txt",
                "--frames", std::to_string(session.scrolled + 1), "--screenshot",
                std::to_string(session.scrolled) + ":" + session.screenshot});
    // Each log file is named after its frame, which is how the loop after the run finds it again.
    for (long frame : frames) {
        run.push_back("--draw-log");
        run.push_back(std::to_string(frame) + ":" + dir / ("frame" + std::to_string(frame)));
    }
    session.result = testsupport::runProgram(run);
    for (char const* name : {"games.mp", "config.mp", "keybinds.mp", "log.log"}) {
        session.files[name] = testsupport::readFile(sd + "/3ds/blokfal/" + name);
    }
    for (long frame : frames) {
        session.drawLogs[frame] =
            testsupport::splitLines(testsupport::readFile(dir / ("frame" + std::to_string(frame))));
    }
    return session;
}

} // namespace recorded
