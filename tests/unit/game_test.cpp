// The screen stack: push, pop and replace with their clears; isPressed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "support/support.h"

using testsupport::DeviceTest;
using testsupport::stepFrame;

namespace {

// A screen that records its life and draws nothing, so only the stack's clears show.
struct Probe : State {
    // Keeps a reference to the caller's vector, so several probes write one shared, ordered log;
    // that vector must outlive each of them.
    Probe(std::vector<std::string>& events, std::string name)
        : events(events), name(std::move(name)) {}
    // Logging from the destructor lets a test see when a screen dies and in what order.
    ~Probe() override { events.push_back("~" + name); }
    void update(double) override { events.push_back("update " + name); }
    void draw(bool bottom) const override {
        events.push_back(std::string(bottom ? "bottom " : "top ") + name);
    }
    std::vector<std::string>& events;
    std::string name;
};

// A screen that does nothing, left on the stack after each test.
struct Idle : State {
    void update(double) override {}
    void draw(bool) const override {}
};

class StackTest : public DeviceTest {
protected:
    // The probes write into `events`: destroy them while it still exists.
    void TearDown() override { Game::get().setState(std::make_unique<Idle>(), false, false); }

    // Binds each probe to the fixture's own `events`, which is why TearDown must replace them
    // before the fixture goes.
    std::unique_ptr<State> probe(char const* name) { return std::make_unique<Probe>(events, name); }
    // The clear lines of the next frame.
    std::vector<std::string> clears() {
        // Runs a whole frame, so the current screen's update and draws also land in `events`;
        // tests that check `events` afterwards empty it first.
        std::vector<std::string> out;
        for (std::string const& line : stepFrame()) {
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            if (line.rfind("clear ", 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }
    std::vector<std::string> events;
};

TEST_F(StackTest, PushClearsWhatItIsAsked) {
    struct Case {
        bool top;
        bool bottom;
        std::vector<std::string> expected;
    } const cases[] = {
        {false, false, {}},
        {true, false, {"clear top 0xFF000000"}},
        {false, true, {"clear bottom 0xFF000000"}},
        {true, true, {"clear top 0xFF000000", "clear bottom 0xFF000000"}},
    };
    Game& game = Game::get();
    game.setState(probe("base"), false, false);
    // The pushed screens are never popped, so each case adds to the stack left by the one before.
    for (Case const& c : cases) {
        game.pushState(probe("pushed"), c.top, c.bottom);
        EXPECT_EQ(clears(), c.expected) << c.top << c.bottom;
    }
    // The base screen plus four pushes gives 5.
    EXPECT_EQ(game.stateCount(), 1u + std::size(cases));
}

TEST_F(StackTest, OnlyTheTopScreenRuns) {
    Game& game = Game::get();
    game.setState(probe("a"), false, false);
    game.pushState(probe("b"), false, false);
    events.clear();
    stepFrame();
    // The exact match also proves that "a" neither updates nor draws while covered.
    EXPECT_EQ(events, (std::vector<std::string>{"update b", "top b", "bottom b"}));
}

TEST_F(StackTest, PopOfTheLastScreenDoesNothing) {
    Game& game = Game::get();
    game.setState(probe("only"), false, false);
    clears();
    events.clear();
    // Both clears are asked for, so a pop that wrongly honoured its flags would show up in the
    // next frame.
    game.popState(true, true);
    EXPECT_EQ(game.stateCount(), 1u);
    // Must come before clears(), whose frame would log "update only" and the draws.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(clears().empty());
}

TEST_F(StackTest, PopDestroysTheTopAndResumesTheOneBelow) {
    Game& game = Game::get();
    game.setState(probe("a"), false, false);
    game.pushState(probe("b"), false, false);
    clears();
    events.clear();
    game.popState(false, true);
    // No frame has run since the pop, so "b" was destroyed inside popState itself.
    EXPECT_EQ(events, (std::vector<std::string>{"~b"}));
    EXPECT_EQ(clears(), (std::vector<std::string>{"clear bottom 0xFF000000"}));
    // The frame run by clears() has already updated and drawn "a"; drop those lines.
    events.clear();
    stepFrame();
    EXPECT_EQ(events.front(), "update a");
}

TEST_F(StackTest, SetStateDestroysEveryScreenBottomFirst) {
    Game& game = Game::get();
    game.setState(probe("a"), false, false);
    game.pushState(probe("b"), false, false);
    game.pushState(probe("c"), false, false);
    events.clear();
    game.setState(probe("d"), true, false);
    // Checked before a frame runs; "~d" is absent because the new screen stays alive.
    EXPECT_EQ(events, (std::vector<std::string>{"~a", "~b", "~c"}));
    EXPECT_EQ(game.stateCount(), 1u);
    EXPECT_EQ(clears(), (std::vector<std::string>{"clear top 0xFF000000"}));
}

// A screen that replaces itself from its own update and must not be touched after.
struct SelfReplacing : State {
    explicit SelfReplacing(std::vector<std::string>& events) : events(events) {}
    ~SelfReplacing() override { events.push_back("~self"); }
    void update(double) override {
        // setState destroys this object before it returns, so no member may be used after the
        // call. The new probe refers to the fixture's vector, not to this object's member, and
        // stays valid.
        game.setState(std::make_unique<Probe>(events, "next"), false, false);
    }
    void draw(bool) const override {}
    std::vector<std::string>& events;
};

TEST_F(StackTest, ScreenCanReplaceItselfFromUpdate) {
    Game& game = Game::get();
    game.setState(std::make_unique<SelfReplacing>(events), false, false);
    events.clear();
    stepFrame();
    // The replacement is drawn in the same frame but not updated: there is no "update next".
    EXPECT_EQ(events, (std::vector<std::string>{"~self", "top next", "bottom next"}));
}

TEST_F(StackTest, IsPressedWithNoKeysIsFalse) {
    Game& game = Game::get();
    for (unsigned a = 0; a < Keybinds::ACTION_COUNT; ++a) {
        auto action = static_cast<Keybinds::Action>(a);
        EXPECT_FALSE(game.isPressed(0, action));
        // The action's own binding, passed as the pressed keys, must match, so the check above
        // can't pass merely because isPressed always returns false.
        EXPECT_TRUE(game.isPressed(game.getKeybinds().get(action), action));
    }
}

} // namespace
