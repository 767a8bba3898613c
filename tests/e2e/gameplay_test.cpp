// Whole games through the real binary, headless: reproducible runs, a normal game played to
// its game over, a 20-line sprint played to its record, and a screenshot of a game.
//
// The sprint is planned from the draw logs: a run shows the falling piece (its ghost's
// looks), the five previews and the board; the test places those six pieces in its own
// small model of the board, appends their key presses to the script and runs again, which
// also checks that the board drawn is the board the model expects. Reading the pieces off
// the screen keeps the test independent of how the generator works inside.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.h"

using testsupport::readFile;
using testsupport::runBlokfal;
using testsupport::splitLines;
using testsupport::TempDir;

namespace {

constexpr char const* KINDS = "IOLJSTZ";
constexpr int WIDTH = 10;
constexpr int HEIGHT = 20;
constexpr int CELL = 11;
constexpr int BOARD_X = 145;
constexpr int BOARD_Y = 10;

// ---- input scripts ----

class Script {
public:
    // Holds the buttons for one frame, then nothing for one frame.
    void press(std::string const& buttons) {
        add(std::to_string(frame) + " " + buttons);
        add(std::to_string(frame + 1));
        frame += 2;
    }
    void tap(int x, int y) {
        press("touch " + std::to_string(x) + " " + std::to_string(y));
        frame += 1;
    }
    void idle(int frames) { frame += frames; }
    // The frame the next input goes to.
    int next() const { return frame; }
    std::string text() const {
        std::string out;
        for (std::string const& line : lines) {
            out += line + "\n";
        }
        return out;
    }

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> lines;
    int frame = 2;
};

// The main menu's buttons (bottom screen): play, then the mode, then the line count.
void startNormalGame(Script& script) {
    script.tap(160, 35); // "mainmenu.play"
    script.tap(80, 120); // "modeselect.normal"
}

// Returns the frame in whose update the sprint was built.
int startSprint20(Script& script) {
    script.tap(160, 35);  // "mainmenu.play"
    script.tap(240, 120); // "modeselect.sprint"
    int const built = script.next() + 1;
    script.tap(80, 65); // "sprintselect.twenty"
    return built;
}

struct Played {
    testsupport::RunResult result;
    std::map<int, std::vector<std::string>> logs; // frame -> draw log lines
};

// Runs the script headless at a fixed clock with draw logs at the given frames.
Played play(TempDir const& dir, Script const& script, std::vector<int> const& logFrames, int frames,
            std::vector<std::string> extra = {}) {
    std::string const input = dir / "input.txt";
    testsupport::writeFile(input, script.text());
    std::vector<std::string> args = {"--headless", "--clock-ms", "1000",
                                     "--input",    input,        "--sdmc",
                                     dir / "sdmc", "--frames",   std::to_string(frames)};
    for (int f : logFrames) {
        args.push_back("--draw-log");
        args.push_back(std::to_string(f) + ":" + dir / ("log" + std::to_string(f) + ".txt"));
    }
    args.insert(args.end(), extra.begin(), extra.end());
    Played run;
    run.result = runBlokfal(args);
    for (int f : logFrames) {
        run.logs[f] = splitLines(readFile(dir / ("log" + std::to_string(f) + ".txt")));
    }
    return run;
}

// ---- reading blocks off the draw log ----

struct Block {
    int x;
    int y;
    char kind;
    bool ghost;
};

std::vector<std::string> fields(std::string const& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string f;
    while (in >> f) {
        out.push_back(f);
    }
    return out;
}

char kindOfImage(int index) {
    // Sheet images by index: J I S L T Z O.
    return "JISLTZO"[index];
}

char kindOfColour(uint32_t colour) {
    static uint32_t const SOLID[] = {0xFFDEAF41, 0xFF3ED3F7, 0xFF3595EF, 0xFFBF8319,
                                     0xFF5CC666, 0xFFAC51B4, 0xFF4D62EF};
    for (int k = 0; k < 7; ++k) {
        if ((SOLID[k] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
            return KINDS[k];
        }
    }
    return '?';
}

// The one-cell blocks of the top screen, in drawing order.
std::vector<Block> blocks(std::vector<std::string> const& log) {
    std::vector<Block> out;
    for (std::string const& line : log) {
        std::vector<std::string> f = fields(line);
        if (f.size() >= 10 && f[0] == "image" && f[1] == "top" &&
            f[2] == "romfs:/gfx/sprites.t3x") {
            out.push_back(
                {std::stoi(f[4]), std::stoi(f[5]), kindOfImage(std::stoi(f[3])), f[9] != "-"});
        } else if (f.size() == 8 && f[0] == "rect" && f[1] == "top" && f[4] == "11" &&
                   f[5] == "11" && f[6] == "0.5") {
            uint32_t const colour = static_cast<uint32_t>(std::stoul(f[7], nullptr, 16));
            out.push_back(
                {std::stoi(f[2]), std::stoi(f[3]), kindOfColour(colour), (colour >> 24) == 0x64});
        }
    }
    return out;
}

bool onBoard(Block const& b) {
    return b.x >= BOARD_X && b.x < BOARD_X + WIDTH * CELL;
}

// The falling piece's kind (that of its ghost) and the previews, front first.
struct Screen {
    char current = '?';
    std::string previews;
    std::array<std::array<char, WIDTH>, HEIGHT> board{}; // '\0' empty
};

Screen read(std::vector<std::string> const& log) {
    Screen s;
    std::map<int, char> previewBySlot;
    std::vector<Block> const all = blocks(log);
    for (Block const& b : all) {
        if (onBoard(b) && b.ghost) {
            s.current = b.kind;
        } else if (!onBoard(b) && b.x > BOARD_X) {
            int const row = (b.y - BOARD_Y) / CELL;
            previewBySlot[(row - 1) / 3] = b.kind;
        }
    }
    for (auto const& [slot, kind] : previewBySlot) {
        s.previews += kind;
    }
    for (Block const& b : all) {
        if (onBoard(b) && !b.ghost) {
            s.board[(b.y - BOARD_Y) / CELL][(b.x - BOARD_X) / CELL] = b.kind;
        }
    }
    return s;
}

// ---- a model of the board for planning ----

struct Shape {
    int size;
    std::vector<std::string> rows; // '#' block
    bool at(int r, int c) const { return rows[r][c] == '#'; }
    Shape turned() const {
        Shape out{size, std::vector<std::string>(size, std::string(size, '.'))};
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                if (at(r, c)) {
                    out.rows[c][size - 1 - r] = '#';
                }
            }
        }
        return out;
    }
};

Shape spawnShape(char kind) {
    switch (kind) {
    case 'I':
        return {4, {"....", "####", "....", "...."}};
    case 'O':
        return {2, {"##", "##"}};
    case 'L':
        return {3, {"..#", "###", "..."}};
    case 'J':
        return {3, {"#..", "###", "..."}};
    case 'S':
        return {3, {".##", "##.", "..."}};
    case 'T':
        return {3, {".#.", "###", "..."}};
    default:
        return {3, {"##.", ".##", "..."}};
    }
}

struct Model {
    std::array<std::array<char, WIDTH>, HEIGHT> cells{};
    int lines = 0;

    bool fits(Shape const& s, int x, int y) const {
        for (int r = 0; r < s.size; ++r) {
            for (int c = 0; c < s.size; ++c) {
                if (!s.at(r, c)) {
                    continue;
                }
                int const bx = x + c;
                int const by = y + r;
                if (bx < 0 || bx >= WIDTH || by < 0 || by >= HEIGHT || cells[by][bx]) {
                    return false;
                }
            }
        }
        return true;
    }
    // Drops the shape from row 0 at column x; writes it and clears rows.
    void place(Shape const& s, int x, char kind) {
        int y = 0;
        while (fits(s, x, y + 1)) {
            ++y;
        }
        for (int r = 0; r < s.size; ++r) {
            for (int c = 0; c < s.size; ++c) {
                if (s.at(r, c)) {
                    cells[y + r][x + c] = kind;
                }
            }
        }
        for (int row = 0; row < HEIGHT; ++row) {
            bool full = true;
            for (char cell : cells[row]) {
                full = full && cell;
            }
            if (full) {
                ++lines;
                for (int k = row; k > 0; --k) {
                    cells[k] = cells[k - 1];
                }
                cells[0] = {};
            }
        }
    }
    double score() const {
        int aggregate = 0;
        int holes = 0;
        int bumpiness = 0;
        int previous = -1;
        for (int x = 0; x < WIDTH; ++x) {
            int height = 0;
            for (int y = 0; y < HEIGHT; ++y) {
                if (cells[y][x]) {
                    if (height == 0) {
                        height = HEIGHT - y;
                    }
                } else if (height > 0) {
                    ++holes;
                }
            }
            aggregate += height;
            if (previous >= 0) {
                bumpiness += std::abs(height - previous);
            }
            previous = height;
        }
        return -0.51 * aggregate - 0.36 * holes - 0.18 * bumpiness;
    }
};

// Picks the turn and column for the piece, updates the model and appends the presses:
// turns at the spawn (the top rows stay empty, so no kick is needed), column taps, and a
// hard drop.
void planPiece(Model& model, char kind, Script& script) {
    int const spawnX = WIDTH / 2 - spawnShape(kind).size / 2;
    int bestTurns = 0;
    int bestX = spawnX;
    double bestScore = -1e9;
    Shape shape = spawnShape(kind);
    for (int turns = 0; turns < (kind == 'O' ? 1 : 4); ++turns, shape = shape.turned()) {
        if (!model.fits(shape, spawnX, 0)) {
            continue;
        }
        for (int x = -3; x < WIDTH; ++x) {
            // Reachable along row 0 from the spawn column.
            bool reachable = true;
            for (int step = spawnX; step != x; step += x > spawnX ? 1 : -1) {
                reachable = reachable && model.fits(shape, step + (x > spawnX ? 1 : -1), 0);
            }
            if (!reachable) {
                continue;
            }
            Model trial = model;
            trial.place(shape, x, kind);
            double const s = trial.score() + 0.76 * (trial.lines - model.lines);
            if (s > bestScore) {
                bestScore = s;
                bestTurns = turns;
                bestX = x;
            }
        }
    }
    ASSERT_GT(bestScore, -1e9) << "no place for " << kind;
    shape = spawnShape(kind);
    for (int t = 0; t < bestTurns; ++t) {
        shape = shape.turned();
    }
    model.place(shape, bestX, kind);

    if (bestTurns == 3) {
        script.press("Y");
    } else {
        for (int t = 0; t < bestTurns; ++t) {
            script.press("B");
        }
    }
    for (int x = spawnX; x != bestX; x += bestX > spawnX ? 1 : -1) {
        script.press(bestX > spawnX ? "DRIGHT" : "DLEFT");
    }
    script.press("DUP");
}

std::string hex(std::string const& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", b);
        out += buf;
    }
    return out;
}

double bigEndianDouble(std::string const& bytes, size_t at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = bits << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool hasVeil(std::vector<std::string> const& log) {
    for (std::string const& line : log) {
        if (line == "rect top 0 0 400 240 1 0xBE000000") {
            return true;
        }
    }
    return false;
}

// ---- the tests ----

// Hard drops only, straight down, until a new piece cannot appear.
Script topOutScript() {
    Script script;
    startNormalGame(script);
    script.idle(5);
    for (int i = 0; i < 30; ++i) {
        script.press("DUP");
    }
    return script;
}

TEST(GameplayE2E, NormalGameToppedOutByHardDropsEndsInGameOver) {
    TempDir dir;
    Script const script = topOutScript();
    int const end = script.next() + 10;
    Played run = play(dir, script, {8, end}, end);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // The game is running: a piece with its ghost and five previews.
    Screen const first = read(run.logs[8]);
    EXPECT_NE(first.current, '?');
    EXPECT_EQ(first.previews.size(), 5u);
    EXPECT_FALSE(hasVeil(run.logs[8]));
    // At the end: the frozen game behind the game-over veil, stacked up to row 1, where
    // every kind has blocks when it appears.
    EXPECT_TRUE(hasVeil(run.logs[end]));
    Screen const last = read(run.logs[end]);
    int spawnRowCells = 0;
    for (char cell : last.board[1]) {
        spawnRowCells += cell != 0;
    }
    EXPECT_GE(spawnRowCells, 2);
}

TEST(GameplayE2E, SameScriptGivesTheSameDrawLogs) {
    Script const script = topOutScript();
    int const end = script.next() + 10;
    std::vector<int> const frames = {1, 8, 20, 41, 60, end};
    TempDir a;
    TempDir b;
    Played first = play(a, script, frames, end);
    Played second = play(b, script, frames, end);
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    ASSERT_EQ(second.result.status, 0) << second.result.err;
    for (int f : frames) {
        std::string const name = "log" + std::to_string(f) + ".txt";
        std::string const one = readFile(a / name);
        EXPECT_FALSE(one.empty()) << f;
        EXPECT_EQ(one, readFile(b / name)) << "frame " << f;
    }
}

TEST(GameplayE2E, TwentyLineSprintStoresItsRecord) {
    TempDir dir;
    Script script;
    int const built = startSprint20(script);
    // Past the one-second start wait before the first key.
    script.idle(80);

    Model model;
    int pieces = 0;
    for (int round = 0; round < 20 && model.lines < 20; ++round) {
        int const at = script.next();
        Played run = play(dir, script, {at}, at);
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        Screen const screen = read(run.logs[at]);
        ASSERT_EQ(screen.previews.size(), 5u) << "round " << round;
        // What is drawn is what the model holds.
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                ASSERT_EQ(screen.board[y][x], model.cells[y][x])
                    << "round " << round << " cell " << x << "," << y;
            }
        }
        std::string const coming = std::string(1, screen.current) + screen.previews;
        for (char kind : coming) {
            if (model.lines >= 20) {
                break;
            }
            planPiece(model, kind, script);
            ++pieces;
        }
    }
    ASSERT_GE(model.lines, 20);

    // The last hard drop went in at frame `lastDrop`; the next frame finishes the sprint.
    int const lastDrop = script.next() - 2;
    std::vector<int> frames;
    for (int f = built + 55; f <= built + 70; ++f) {
        frames.push_back(f);
    }
    frames.push_back(lastDrop);
    frames.push_back(lastDrop + 1);
    script.idle(10);
    Played run = play(dir, script, frames, script.next());
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_FALSE(hasVeil(run.logs[lastDrop]));
    EXPECT_TRUE(hasVeil(run.logs[lastDrop + 1]));

    // The first running frame is the first to show the progress text.
    int firstRunning = 0;
    for (int f = built + 55; f <= built + 70 && !firstRunning; ++f) {
        for (std::string const& line : run.logs[f]) {
            if (line.rfind("text bottom 10 10 ", 0) == 0) {
                firstRunning = f;
            }
        }
    }
    ASSERT_NE(firstRunning, 0);
    int const runningFrames = lastDrop - firstRunning + 1;

    // One record of three entries (lines 20 is left out): time, date, pps.
    std::string const bytes = readFile(dir / "sdmc/3ds/blokfal/games.mp");
    ASSERT_EQ(bytes.size(), 1u + 1 + 5 + 9 + 5 + 5 + 4 + 9) << hex(bytes);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x91\x83\xa4time\xcb", 8)) << hex(bytes);
    EXPECT_EQ(bytes.substr(16, 6), std::string("\xa4"
                                               "date\xce",
                                               6))
        << hex(bytes);
    EXPECT_EQ(bytes.substr(26, 5), std::string("\xa3pps\xcb", 5)) << hex(bytes);
    double const time = bigEndianDouble(bytes, 8);
    double const pps = bigEndianDouble(bytes, 31);
    EXPECT_NEAR(time, runningFrames / 60.0, 1e-6) << runningFrames << " running frames";
    EXPECT_NEAR(pps, pieces / time, 1e-9);
}

TEST(GameplayE2E, ScreenshotOfAGameInProgress) {
    TempDir dir;
    Script script;
    startNormalGame(script);
    script.idle(5);
    // A few pieces to the sides, one held, and the falling one turned and moved.
    for (char const* moves :
         {"DLEFT DLEFT DLEFT DLEFT", "DRIGHT DRIGHT DRIGHT DRIGHT", "B DLEFT", "DRIGHT"}) {
        std::istringstream in(moves);
        std::string key;
        while (in >> key) {
            script.press(key);
        }
        script.press("DUP");
    }
    script.press("A");
    script.press("B");
    int const shot = script.next() + 1;
    std::string const png = dir / "game.png";
    Played run =
        play(dir, script, {shot}, shot, {"--screenshot", std::to_string(shot) + ":" + png});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    Screen const screen = read(run.logs[shot]);
    EXPECT_EQ(screen.previews.size(), 5u);
    EXPECT_NE(screen.current, '?');
    ASSERT_TRUE(testsupport::fileExists(png));
    // Kept for looking at when BLOKFAL_KEEP_SCREENSHOT names a path.
    if (char const* keep = std::getenv("BLOKFAL_KEEP_SCREENSHOT")) {
        testsupport::writeFile(keep, readFile(png));
    }
}

} // namespace
