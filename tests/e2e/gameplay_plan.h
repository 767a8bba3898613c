// Scripted play through the real binary: input scripts, headless runs with draw logs,
// reading the playfield off a draw log, and a planner that plays a 20-line sprint to its end.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"

namespace gameplay {

constexpr int WIDTH = 10;
constexpr int HEIGHT = 20;

// Rows of columns, '\0' for an empty cell.
using Board = std::array<std::array<char, WIDTH>, HEIGHT>;

// An input script built frame by frame; the first input goes to frame 2.
class Script {
public:
    Script() = default;
    // Its lines so far, and the frame the next input goes to.
    Script(std::vector<std::string> lines, int next) : lines(std::move(lines)), frame(next) {}
    // Holds the buttons for one frame, then nothing for one frame.
    void press(std::string const& buttons);
    // A tap on the bottom screen (touch, lift) and one quiet frame.
    void tap(int x, int y);
    void idle(int frames) { frame += frames; }
    // The frame the next input goes to.
    int next() const { return frame; }
    std::string text() const;

private:
    std::vector<std::string> lines;
    int frame = 2;
};

// From the main menu: play, then the endless mode.
void startNormalGame(Script& script);
// From the main menu: play, sprint, 20 (or 40) lines. Returns the frame in which the sprint is
// built.
int startSprint20(Script& script);
int startSprint40(Script& script);

struct Played {
    testsupport::RunResult result;
    std::map<int, std::vector<std::string>> logs; // frame -> draw log lines
};

// Runs the script headless, clock at 1000 ms, SD folder dir/sdmc, for `frames` frames, with
// draw logs of the given frames and any extra host options.
Played play(testsupport::TempDir const& dir, Script const& script,
            std::vector<int> const& logFrames, int frames, std::vector<std::string> extra = {});

// What the top screen shows of the game: the falling piece's kind (read off its ghost), the
// previews front first, the held kind with its blocks' top-left corner, and the board's
// blocks ('\0' for empty; the falling piece included).
struct Screen {
    char current = '?';
    std::string previews;
    char hold = '\0';
    int holdLeft = 400;
    int holdTop = 240;
    Board board{};
};
Screen read(std::vector<std::string> const& log);

// The buttons that place the kinds (the falling piece first) one by one on the board, until
// `goal` lines are cleared or the kinds run out: each piece's presses in order (turns at the
// spawn, column steps, a hard drop). `lines` is what they clear; `after`, when given, the
// board they leave.
std::vector<std::vector<std::string>> placements(Board const& board, std::string const& kinds,
                                                 int goal, int& lines, Board* after = nullptr);

// Whether the overlays' veil covers the top screen in this frame.
bool hasVeil(std::vector<std::string> const& log);

struct SprintPlan {
    Script script;
    int built = 0;                               // frame in which the sprint was built
    int lastDrop = 0;                            // frame of the hard drop that reaches 20 lines
    int pieces = 0;                              // pieces locked, all by hard drops
    int lines = 0;                               // lines the plan clears (20 or a little more)
    std::vector<std::vector<std::string>> moves; // each piece's presses (not kept in its file)
};

// Plans a sprint of `goal` (20 or 40) lines from the main menu, running the binary once per
// six pieces: each run shows the falling piece and the five previews, which are placed in a
// model of the board; the next run checks that the board drawn is the model's. Fails the
// calling test (use ASSERT_NO_FATAL_FAILURE) when they differ. The wall clock is at `clockMs`
// at the start (it seeds the pieces): the plan is for runs with that --clock-ms.
void planSprint(testsupport::TempDir const& dir, SprintPlan& plan, int goal, long clockMs = 1000);
// The same after a start of the caller's: `plan.script` holds the input up to a sprint of
// `goal` lines just built, on a run whose wall clock starts at `clockMs`.
void continueSprint(testsupport::TempDir const& dir, SprintPlan& plan, int goal, long clockMs);

// The plan as a file: its figures in comment lines, then the input script.
std::string planFile(SprintPlan const& plan);
// Where the plan of a sprint of `goal` lines is kept: tests/e2e/plans/sprint<goal>.txt.
std::string planPath(int goal);
// The kept plan of a 20- or 40-line sprint, read once: what planSprint plays, so that the
// tests that need a finished sprint do not plan it again (one test plans anew and compares).
// A failure, and a plan of no lines, when the file is missing or malformed.
SprintPlan const& keptSprint(int goal);

// For other screens' tests: the rules of a finished 20-line sprint up to its last hard drop,
// and the first frame that shows the sprint result screen (0 without a kept plan).
std::string finishedSprintScript(int& resultFrame);

// Tests of what follows a finished 20-line sprint.
class FinishedSprint : public ::testing::Test {
protected:
    FinishedSprint() : finished(finishedSprintScript(result)) {}

    int result = 0; // first frame of the result screen
    std::string finished;
};

} // namespace gameplay
