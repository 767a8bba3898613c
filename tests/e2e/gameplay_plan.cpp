// Scripted play through the real binary, and the planner of a 20-line sprint.
#include "gameplay_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <utility>

namespace gameplay {

using testsupport::readFile;
using testsupport::TempDir;

namespace {

// The order matters: kindOfColour indexes this string with the position of a colour in its SOLID
// table, so the two must be changed together.
constexpr char const* KINDS = "IOLJSTZ";
// Pixels per cell side. The blocks function also filters rectangles by the literal text "11",
// which has to follow this value.
constexpr int CELL = 11;
constexpr int BOARD_X = 145;
constexpr int BOARD_Y = 10;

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

// The index must be 0 to 6; nothing here checks it.
char kindOfImage(int index) {
    // Sheet images by index: J I S L T Z O.
    return "JISLTZO"[index];
}

char kindOfColour(uint32_t colour) {
    static uint32_t const SOLID[] = {0xFFDEAF41, 0xFF3ED3F7, 0xFF3595EF, 0xFFBF8319,
                                     0xFF5CC666, 0xFFAC51B4, 0xFF4D62EF};
    for (int k = 0; k < 7; ++k) {
        // The top byte, the alpha, is masked off on both sides, so a ghost drawn with alpha 0x64
        // finds the same kind as the solid block.
        if ((SOLID[k] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
            return KINDS[k];
        }
    }
    // An unknown colour is no error here; continueSprint fails its run if the falling piece comes
    // out as '?'.
    return '?';
}

// The one-cell blocks of the top screen, in drawing order.
std::vector<Block> blocks(std::vector<std::string> const& log) {
    std::vector<Block> out;
    for (std::string const& line : log) {
        std::vector<std::string> f = fields(line);
        // Blocks reach the log in two forms, sheet images and plain 11 by 11 rectangles, and both
        // are turned into the same Block. An image is a ghost if its tenth field is not "-", a
        // rectangle if its alpha is 0x64.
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

// Looks at x alone, which is enough to tell the board from the hold on its left and the previews
// on its right.
bool onBoard(Block const& b) {
    return b.x >= BOARD_X && b.x < BOARD_X + WIDTH * CELL;
}

} // namespace

// Sorts the blocks by place. The falling piece is known by its ghost, because its own blocks look
// just like locked ones here. It therefore also appears in the board that is returned, and
// continueSprint allows for that.
Screen read(std::vector<std::string> const& log) {
    Screen s;
    std::map<int, char> previewBySlot;
    std::vector<Block> const all = blocks(log);
    for (Block const& b : all) {
        if (onBoard(b) && b.ghost) {
            s.current = b.kind;
        } else if (!onBoard(b) && b.x > BOARD_X) {
            // Each preview slot covers three rows, starting at row 1. A block at y = 54 is in row
            // (54 - 10) / 11 = 4, so slot (4 - 1) / 3 = 1. All blocks of a piece write the same
            // slot, and the map's ordering then gives the previews from top to bottom.
            int const row = (b.y - BOARD_Y) / CELL;
            previewBySlot[(row - 1) / 3] = b.kind;
        } else if (b.x < BOARD_X) {
            s.hold = b.kind;
            s.holdLeft = std::min(s.holdLeft, b.x);
            s.holdTop = std::min(s.holdTop, b.y);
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

namespace {

// ---- a model of the board for planning ----

struct Shape {
    int size;
    std::vector<std::string> rows; // '#' block
    bool at(int r, int c) const { return rows[r][c] == '#'; }
    // A clockwise quarter turn: cell (r, c) goes to (c, size - 1 - r). For J, the corner block at
    // (0, 0) moves to (0, 2), giving the rows ".##", ".#.", ".#.".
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
    // Row 0 is the top. A zero char is an empty cell and anything else is the letter of its kind,
    // so cells can be tested as booleans.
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
        // The shape must already fit at row 0; the loop tests only the rows below, and planPiece
        // makes sure of the start.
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
        // One pass from the top suffices: after a clear, this row holds the one that was above it,
        // which has already been found not full.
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
void planPiece(Model& model, char kind, std::vector<std::string>& presses) {
    int const spawnX = WIDTH / 2 - spawnShape(kind).size / 2;
    int bestTurns = 0;
    int bestX = spawnX;
    double bestScore = -1e9;
    Shape shape = spawnShape(kind);
    for (int turns = 0; turns < (kind == 'O' ? 1 : 4); ++turns, shape = shape.turned()) {
        // The presses turn the piece before they move it, so a turn that does not fit at the spawn
        // column cannot be played.
        if (!model.fits(shape, spawnX, 0)) {
            continue;
        }
        // Starts below zero because the left columns of a turned shape's box can be empty.
        // Positions beyond the walls drop out in the reachability check.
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
            // Lines are a running total, so only those this piece clears earn the bonus.
            double const s = trial.score() + 0.76 * (trial.lines - model.lines);
            // A strict comparison: on a tie the earlier candidate stays, meaning fewer turns
            // first, then the column further left.
            if (s > bestScore) {
                bestScore = s;
                bestTurns = turns;
                bestX = x;
            }
        }
    }
    // A fatal assertion only leaves this function, with the model and presses untouched. The
    // caller has to check for it to stop as well.
    ASSERT_GT(bestScore, -1e9) << "no place for " << kind;
    // The search loop has turned the shape past the best one, so it is built again from the spawn.
    shape = spawnShape(kind);
    for (int t = 0; t < bestTurns; ++t) {
        shape = shape.turned();
    }
    model.place(shape, bestX, kind);

    // Three turns one way equal one turn the other way, so a single Y stands in for three B
    // presses.
    if (bestTurns == 3) {
        presses.push_back("Y");
    } else {
        for (int t = 0; t < bestTurns; ++t) {
            presses.push_back("B");
        }
    }
    for (int x = spawnX; x != bestX; x += bestX > spawnX ? 1 : -1) {
        presses.push_back(bestX > spawnX ? "DRIGHT" : "DLEFT");
    }
    presses.push_back("DUP");
}

} // namespace

// Gives one list of presses per piece, and fewer lists than kinds if the goal is reached early.
// The lines are counted from zero for the given board; after may be null.
std::vector<std::vector<std::string>> placements(Board const& board, std::string const& kinds,
                                                 int goal, int& lines, Board* after) {
    Model model;
    model.cells = board;
    std::vector<std::vector<std::string>> out;
    for (char kind : kinds) {
        if (model.lines >= goal) {
            break;
        }
        out.emplace_back();
        planPiece(model, kind, out.back());
    }
    lines = model.lines;
    if (after != nullptr) {
        *after = model.cells;
    }
    return out;
}

// ---- scripts and runs ----

void Script::press(std::string const& buttons) {
    // The second line has a frame number but no buttons, which is the release. Without it, two
    // equal presses in a row would look like one held key. At frame 5, "B" writes "5 B" and "6",
    // and the next input goes to frame 7.
    lines.push_back(std::to_string(frame) + " " + buttons);
    lines.push_back(std::to_string(frame + 1));
    frame += 2;
}

void Script::tap(int x, int y) {
    press("touch " + std::to_string(x) + " " + std::to_string(y));
    // A tap takes three frames rather than two, leaving one idle frame after the lift before the
    // next input.
    frame += 1;
}

std::string Script::text() const {
    std::string out;
    for (std::string const& line : lines) {
        out += line + "\n";
    }
    return out;
}

void startNormalGame(Script& script) {
    script.tap(160, 35); // "mainmenu.play"
    script.tap(80, 120); // "modeselect.normal"
}

int startSprint20(Script& script) {
    script.tap(160, 35);  // "mainmenu.play"
    script.tap(240, 120); // "modeselect.sprint"
    // Taken before the tap moves the script on: it is the frame of the lift. For a tap that starts
    // at frame 9, built is 10.
    int const built = script.next() + 1;
    script.tap(80, 65); // "sprintselect.twenty"
    return built;
}

int startSprint40(Script& script) {
    script.tap(160, 35);  // "mainmenu.play"
    script.tap(240, 120); // "modeselect.sprint"
    int const built = script.next() + 1;
    script.tap(240, 65); // "sprintselect.forty"
    return built;
}

Played play(TempDir const& dir, Script const& script, std::vector<int> const& logFrames, int frames,
            std::vector<std::string> extra) {
    std::string const input = dir / "input.txt";
    testsupport::writeFile(input, script.text());
    std::vector<std::string> args = {"--headless", "--clock-ms", "1000",
                                     "--input",    input,        "--sdmc",
                                     dir / "sdmc", "--frames",   std::to_string(frames)};
    for (int f : logFrames) {
        args.push_back("--draw-log");
        // The / binds tighter than +, so the path is joined first, and the argument reads as the
        // frame, a colon and the path of that frame's log.
        args.push_back(std::to_string(f) + ":" + dir / ("log" + std::to_string(f) + ".txt"));
    }
    // Extra arguments go last, after the default clock; continueSprint passes its own --clock-ms
    // this way.
    args.insert(args.end(), extra.begin(), extra.end());
    Played run;
    run.result = testsupport::runBlokfal(args);
    for (int f : logFrames) {
        run.logs[f] = testsupport::splitLines(readFile(dir / ("log" + std::to_string(f) + ".txt")));
    }
    return run;
}

bool hasVeil(std::vector<std::string> const& log) {
    for (std::string const& line : log) {
        // The whole line must match, so a veil of another size, depth or colour is not found.
        if (line == "rect top 0 0 400 240 1 0xBE000000") {
            return true;
        }
    }
    return false;
}

// ---- the sprint planner ----

void planSprint(TempDir const& dir, SprintPlan& plan, int goal, long clockMs) {
    plan = SprintPlan{};
    // Any goal other than 40 starts the 20-line sprint.
    plan.built = goal == 40 ? startSprint40(plan.script) : startSprint20(plan.script);
    continueSprint(dir, plan, goal, clockMs);
}

// Works in rounds. Each one replays the whole script from program start, reads the falling piece
// and five previews from the last frame, and appends the presses for those six pieces. This needs
// every replay to deal the same pieces, and the board to be empty at the start; the comparison
// with the model fails the test otherwise.
void continueSprint(TempDir const& dir, SprintPlan& plan, int goal, long clockMs) {
    // Past the one-second start wait before the first key.
    plan.script.idle(80);

    Model model;
    for (int round = 0; round < goal && model.lines < goal; ++round) {
        int const at = plan.script.next();
        // The same number is the logged frame and the frame count, so the run goes no further than
        // the frame it reads.
        Played run = play(dir, plan.script, {at}, at, {"--clock-ms", std::to_string(clockMs)});
        ASSERT_EQ(run.result.status, 0) << run.result.err;
        Screen const screen = read(run.logs[at]);
        ASSERT_EQ(screen.previews.size(), 5u) << "round " << round;
        ASSERT_NE(screen.current, '?') << "round " << round;
        // What is drawn is what the model holds (the falling piece is still at its spawn,
        // where the model has nothing).
        Model expected = model;
        Shape const spawn = spawnShape(screen.current);
        int const spawnX = WIDTH / 2 - spawn.size / 2;
        for (int r = 0; r < spawn.size; ++r) {
            for (int c = 0; c < spawn.size; ++c) {
                if (spawn.at(r, c)) {
                    expected.cells[r][spawnX + c] = screen.current;
                }
            }
        }
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                ASSERT_EQ(screen.board[y][x], expected.cells[y][x])
                    << "round " << round << " cell " << x << "," << y;
            }
        }
        std::string const coming = std::string(1, screen.current) + screen.previews;
        for (char kind : coming) {
            // Stops in the middle of a batch once the goal is met, so that the last press in the
            // script is the drop that finished the sprint.
            if (model.lines >= goal) {
                break;
            }
            std::vector<std::string> presses;
            ASSERT_NO_FATAL_FAILURE(planPiece(model, kind, presses));
            for (std::string const& p : presses) {
                plan.script.press(p);
            }
            plan.moves.push_back(std::move(presses));
            ++plan.pieces;
        }
    }
    // The loop can also end by running out of rounds, which must not pass for a finished plan.
    ASSERT_GE(model.lines, goal);
    plan.lines = model.lines;
    // The last press is a hard drop, and a press takes two frames: if the next free frame is 302,
    // the drop was at 300.
    plan.lastDrop = plan.script.next() - 2;
}

namespace {

// The figures of a plan, by their names in its file.
struct Figure {
    char const* name;
    int SprintPlan::*value;
};
// Both planFile and readPlan go through this table. A new entry makes readPlan refuse kept files
// that lack it, so those have to be written again.
constexpr Figure FIGURES[] = {{"built", &SprintPlan::built},
                              {"lastDrop", &SprintPlan::lastDrop},
                              {"pieces", &SprintPlan::pieces},
                              {"lines", &SprintPlan::lines}};

SprintPlan readPlan(int goal) {
    std::string const path = planPath(goal);
    std::vector<std::string> lines;
    SprintPlan plan;
    int next = 0;
    int found = 0;
    for (std::string const& line : testsupport::splitLines(readFile(path))) {
        if (line.rfind('#', 0) != 0) {
            lines.push_back(line);
            continue;
        }
        std::istringstream in(line.substr(1));
        std::string name;
        int value = 0;
        // Passes over the prose lines of the header: in "# A sprint from", the second word is not
        // a number.
        if (!(in >> name >> value)) {
            continue;
        }
        if (name == "next") {
            next = value;
            ++found;
        }
        for (Figure const& figure : FIGURES) {
            if (name == figure.name) {
                plan.*figure.value = value;
                ++found;
            }
        }
    }
    // Each figure and "next" must appear exactly once, 4 + 1 = 5 in total; a missing or repeated
    // one is refused, as is a plan that falls short of its goal.
    if (found != int(std::size(FIGURES)) + 1 || lines.empty() || plan.lines < goal) {
        ADD_FAILURE() << path << ": no plan of a " << goal << "-line sprint";
        return SprintPlan{};
    }
    plan.script = Script(std::move(lines), next);
    return plan;
}

} // namespace

std::string planFile(SprintPlan const& plan) {
    std::string out =
        "# A sprint from the main menu as the planner plays it; a test plans it anew\n"
        "# and compares (its message says how to renew this file).\n";
    for (Figure const& figure : FIGURES) {
        out += "# " + std::string(figure.name) + " " + std::to_string(plan.*figure.value) + "\n";
    }
    // The next free frame is stored because the script's text cannot give it: a tap, for one,
    // moves on a frame further than its lines show.
    out += "# next " + std::to_string(plan.script.next()) + "\n";
    return out + plan.script.text();
}

std::string planPath(int goal) {
    return testsupport::sourceDir() + "/tests/e2e/plans/sprint" + std::to_string(goal) + ".txt";
}

SprintPlan const& keptSprint(int goal) {
    // Both files are read on the first call, whichever goal is asked for, so a bad file is
    // reported once, in the test that happens to call first.
    static SprintPlan const twenty = readPlan(20);
    static SprintPlan const forty = readPlan(40);
    return goal == 40 ? forty : twenty;
}

std::string finishedSprintScript(int& resultFrame) {
    SprintPlan const& plan = keptSprint(20);
    // An unusable plan gives frame 0 and an empty script, which callers can test for; otherwise it
    // is the frame after the last drop.
    resultFrame = plan.lines < 20 ? 0 : plan.lastDrop + 1;
    return resultFrame == 0 ? std::string() : plan.script.text();
}

} // namespace gameplay
