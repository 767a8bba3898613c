// The replay viewer's pace: frames played per frame at each pace, the pause, the single
// step, and the pace's bounds.
#include "replay/pace.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct PaceCase {
    char const* name;
    std::vector<uint32_t> downs;  // buttons newly pressed, frame by frame
    std::vector<unsigned> played; // recorded frames played in each of them
    char const* shown;            // the pace shown after the last
    bool paused;
};

void PrintTo(PaceCase const& c, std::ostream* out) {
    *out << c.name;
}

class Pace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pace, PlaysTheFramesItShould) {
    PaceCase const& c = GetParam();
    ReplayPace pace;
    std::vector<unsigned> played;
    for (uint32_t down : c.downs) {
        played.push_back(pace.update(down));
    }
    EXPECT_EQ(played, c.played);
    EXPECT_EQ(std::string(pace.name()), c.shown);
    EXPECT_EQ(pace.paused(), c.paused);
}

constexpr uint32_t UP = KEY_DUP, DOWN = KEY_DDOWN, A = KEY_A, RIGHT = KEY_DRIGHT;

std::vector<PaceCase> const CASES = {
    {"OneAFrameAtFirst", {0, 0, 0}, {1, 1, 1}, "1\u00D7", false},
    {"DoubleAndFourTimes", {UP, 0, UP, 0}, {2, 2, 4, 4}, "4\u00D7", false},
    {"NoFasterThanFour", {UP, UP, UP, 0}, {2, 4, 4, 4}, "4\u00D7", false},
    {"HalfPlaysEveryOtherFrame", {DOWN, 0, 0, 0}, {0, 1, 0, 1}, "\u00BD\u00D7", false},
    {"NoSlowerThanHalf", {DOWN, DOWN, 0, 0}, {0, 1, 0, 1}, "\u00BD\u00D7", false},
    {"BackFromHalfToOne", {DOWN, 0, UP, 0}, {0, 1, 1, 1}, "1\u00D7", false},
    {"APausesAndResumes", {A, 0, 0, A, 0}, {0, 0, 0, 1, 1}, "1\u00D7", false},
    {"RightStepsOneFrameAndStaysPaused",
     {RIGHT, 0, RIGHT, RIGHT, 0},
     {1, 0, 1, 1, 0},
     "1\u00D7",
     true},
    {"RightWhilePlayingPauses", {0, RIGHT, 0}, {1, 1, 0}, "1\u00D7", true},
    {"APlaysOnAfterSteps", {RIGHT, A, 0}, {1, 1, 1}, "1\u00D7", false},
    {"APaceChosenWhilePausedHoldsOnResuming", {A, UP, A, 0}, {0, 0, 2, 2}, "2\u00D7", false},
    {"TheLeftStickToo", {KEY_CPAD_UP, KEY_CPAD_RIGHT}, {2, 1}, "2\u00D7", true},
};

INSTANTIATE_TEST_SUITE_P(Replay, Pace, ::testing::ValuesIn(CASES),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
