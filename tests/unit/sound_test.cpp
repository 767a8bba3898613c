// Which sound each moment of play and of the menus starts, read from the sound log of an
// in-process run: one table of play situations, then the overlays and the menus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/hid.h"
#include "platform/testhooks.h"
#include "sound.h"
#include "states/gameplay.h"
#include "states/keybindselect.h"
#include "states/languageselect.h"
#include "states/mainmenu.h"
#include "states/modeselect.h"
#include "states/playing.h"
#include "states/sprint.h"
#include "states/sprintselect.h"
#include "states/sprinttimes.h"
#include "support/support.h"

using testsupport::stepFrame;

namespace {

// The names of the sounds started since the log had `from` lines.
std::vector<std::string> soundsSince(size_t from) {
    std::vector<std::string> names;
    std::vector<std::string> const lines = host::soundsStarted();
    for (size_t i = from; i < lines.size(); ++i) {
        names.push_back(lines[i].substr(lines[i].rfind(' ') + 1));
    }
    return names;
}

using Names = std::vector<std::string>;

class SoundTest : public testsupport::DeviceTest {
public:
    void SetUp() override {
        DeviceTest::SetUp();
        auto state = std::make_unique<Playing>();
        playing = state.get();
        Game::get().setState(std::move(state), false, false);
        stepFrame(); // the first frame (dt 0) starts nothing
    }
    // Runs the frames and returns the sounds started in the last one.
    Names lastFrame(std::vector<unsigned> const& frames) {
        size_t mark = 0;
        for (unsigned held : frames) {
            mark = host::soundsStarted().size();
            stepFrame(held);
        }
        return soundsSince(mark);
    }
    // Fills the rows from `top` to the floor except column `gap`.
    void fillBelow(unsigned top, unsigned gap) {
        Board& board = playing->getBoard();
        for (unsigned y = top; y < board.height; ++y) {
            for (unsigned x = 0; x < board.width; ++x) {
                board.at(x, y) = x == gap ? PieceType::NONE : PieceType::L;
            }
        }
    }
    Playing* playing = nullptr;
};

TEST_F(SoundTest, EachMomentOfPlayStartsItsSound) {
    // The test host's generator starts with Z, S, I, T, L, O, J. Default bindings: the
    // D-pad moves and drops (up is the hard drop), B and Y rotate, A holds.
    struct Case {
        char const* name;
        std::function<void(SoundTest&)> prepare;
        std::vector<unsigned> frames;
        Names expect;            // in the last frame
        bool everyFrame = false; // expect: the sounds of all the frames
    };
    auto none = [](SoundTest&) {};
    auto kind = [](PieceType type) {
        return [type](SoundTest& t) { t.playing->getPiece().reset(type); };
    };
    std::vector<unsigned> idle(70, 0u);
    const std::vector<Case> cases = {
        {"a step left", none, {KEY_DLEFT}, {"move"}},
        {"a step right", none, {KEY_DRIGHT}, {"move"}},
        {"a step into the wall moves nothing",
         none,
         [] {
             std::vector<unsigned> f;
             for (int i = 0; i < 6; ++i) {
                 f.push_back(KEY_DLEFT);
                 f.push_back(0);
             }
             return f;
         }(),
         {}},
        {"a turn clockwise", none, {KEY_B}, {"rotate"}},
        {"a turn counter-clockwise", none, {KEY_Y}, {"rotate"}},
        {"a turn that every kick refuses",
         [](SoundTest& t) { t.fillBelow(2, 99); }, // rows 2 and down full: no room to turn
         {KEY_B},
         {"rotatefail"}},
        {"the O piece does not turn, silently", kind(PieceType::O), {KEY_B}, {}},
        {"a soft drop step", none, {KEY_DDOWN}, {"softdrop"}},
        {"gravity is silent", none, idle, {}},
        {"a hard drop locks at once", none, {KEY_DUP}, {"harddrop", "lock"}},
        {"the lock delay runs out", none,
         [] {
             std::vector<unsigned> f(19, KEY_DDOWN); // 18 rows down, then resting
             f.insert(f.end(), 70, 0u);
             return f;
         }(),
         [] {
             Names n(18, "softdrop");
             n.push_back("lock");
             return n;
         }(),
         true},
        {"hold", none, {KEY_A}, {"hold"}},
        {"a second hold of the same piece", none, {KEY_A, 0, KEY_A}, {}},
        {"a hold in the frame of a lock", none, {KEY_DUP | KEY_A}, {"harddrop", "lock", "hold"}},
        {"one row cleared",
         [kind](SoundTest& t) { t.fillBelow(19, 5), kind(PieceType::I)(t); },
         {KEY_B, 0, KEY_DUP},
         {"harddrop", "lock", "clear1"}},
        {"two rows",
         [kind](SoundTest& t) { t.fillBelow(18, 5), kind(PieceType::I)(t); },
         {KEY_B, 0, KEY_DUP},
         {"harddrop", "lock", "clear2"}},
        {"three rows",
         [kind](SoundTest& t) { t.fillBelow(17, 5), kind(PieceType::I)(t); },
         {KEY_B, 0, KEY_DUP},
         {"harddrop", "lock", "clear3"}},
        {"four rows",
         [kind](SoundTest& t) { t.fillBelow(16, 5), kind(PieceType::I)(t); },
         {KEY_B, 0, KEY_DUP},
         {"harddrop", "lock", "clear4"}},
        {"pause", none, {KEY_START}, {"pause"}},
        {"resume", none, {KEY_START, 0, KEY_B}, {"pause"}},
        {"game over", [](SoundTest& t) { t.playing->getPiece().dead = true; }, {0}, {"gameover"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_unique<Playing>();
        playing = state.get();
        Game::get().setState(std::move(state), false, false);
        stepFrame();
        c.prepare(*this);
        size_t const mark = host::soundsStarted().size();
        Names const last = lastFrame(c.frames);
        EXPECT_EQ(c.everyFrame ? soundsSince(mark) : last, c.expect);
    }
}

TEST_F(SoundTest, SameFrameSameChannelKeepsTheMoreImportantSound) {
    // A tap on a button that backs out: the back sound, not also the tap.
    Game& game = Game::get();
    game.setState(std::make_unique<MainMenu>(), false, false);
    game.pushState(std::make_unique<ModeSelect>(), false, false);
    stepFrame();
    stepFrame(0, 1.0 / 60, true, 160, 210);
    size_t const mark = host::soundsStarted().size();
    stepFrame();
    EXPECT_EQ(soundsSince(mark), Names{"back"});
    EXPECT_EQ(game.stateCount(), 1u);
}

TEST_F(SoundTest, MenusTapAndBack) {
    Game& game = Game::get();
    game.setState(std::make_unique<MainMenu>(), false, false);
    stepFrame();
    stepFrame(0, 1.0 / 60, true, 160, 35); // play
    size_t mark = host::soundsStarted().size();
    stepFrame();
    EXPECT_EQ(soundsSince(mark), Names{"tap"});
    mark = host::soundsStarted().size();
    stepFrame(KEY_B); // back to the main menu
    EXPECT_EQ(soundsSince(mark), Names{"back"});
    mark = host::soundsStarted().size();
    stepFrame(0);
    stepFrame(KEY_B); // B does nothing on the main menu, and sounds nothing
    EXPECT_EQ(soundsSince(mark), Names{});
}

TEST_F(SoundTest, EveryScreenBacksOutWithTheBackSound) {
    // Each screen over a main menu; the last frame of the steps leaves it.
    struct Case {
        char const* name;
        std::function<std::unique_ptr<State>()> make;
        std::vector<unsigned> frames;
        Names expect;
    };
    auto gameplay = [] { return std::make_unique<GameplaySettings>(); };
    const std::vector<Case> cases = {
        {"mode select, B", [] { return std::make_unique<ModeSelect>(); }, {KEY_B}, {"back"}},
        {"sprint select, B", [] { return std::make_unique<SprintSelect>(); }, {KEY_B}, {"back"}},
        {"sprint times, B", [] { return std::make_unique<SprintTimes>(); }, {KEY_B}, {"back"}},
        // The settings pages and the language screen go on B's release.
        {"gameplay settings, B pressed", gameplay, {KEY_B}, {}},
        {"gameplay settings, B released", gameplay, {KEY_B, 0}, {"back"}},
        {"gameplay settings, R to the next page", gameplay, {KEY_R}, {"tap"}},
        {"visual settings, L back to the first page", gameplay, {KEY_R, 0, KEY_L}, {"back"}},
        {"key bindings, B", [] { return std::make_unique<KeybindSelect>(); }, {KEY_B}, {"back"}},
        {"languages, B released",
         [] { return std::make_unique<LanguageSelect>(); },
         {KEY_B, 0},
         {"back"}},
    };
    Game& game = Game::get();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stepFrame(); // the keys of the case before are let go first
        game.setState(std::make_unique<MainMenu>(), false, false);
        game.pushState(c.make(), false, false);
        stepFrame();
        size_t mark = 0;
        for (unsigned held : c.frames) {
            mark = host::soundsStarted().size();
            stepFrame(held);
        }
        EXPECT_EQ(soundsSince(mark), c.expect);
    }
}

TEST_F(SoundTest, ATapThatOpensTheKeyboardIsHeardOnce) {
    Game& game = Game::get();
    game.setState(std::make_unique<MainMenu>(), false, false);
    game.pushState(std::make_unique<SprintSelect>(), false, false);
    stepFrame();
    stepFrame(0, 1.0 / 60, true, 160, 135); // the custom line count
    size_t const mark = host::soundsStarted().size();
    stepFrame(); // the keyboard opens (and, with no answer queued, is cancelled)
    EXPECT_EQ(soundsSince(mark), Names{"tap"});
}

TEST_F(SoundTest, TheSprintFinishesWithItsSound) {
    auto state = std::make_unique<Sprint>(20);
    Sprint* sprint = state.get();
    Game::get().setState(std::move(state), false, false);
    stepFrame();
    sprint->getBoard().linesCleared = 20;
    size_t const mark = host::soundsStarted().size();
    stepFrame();
    EXPECT_EQ(soundsSince(mark), Names{"finish"});
}

TEST_F(SoundTest, EverySoundFileIsRead) {
    for (int e = 0; e < Sound::EFFECT_COUNT; ++e) {
        EXPECT_TRUE(Sound::get().loaded(Sound::Effect(e))) << e;
    }
}

} // namespace
