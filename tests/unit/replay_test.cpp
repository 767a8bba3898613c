// Replays in-process: the file's coding round trip and its refusals, and a replay played back
// against the live game it was taken from, under live settings changed since.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/mpack.h"
#include "game.h"
#include "platform/hid.h"
#include "platform/testhooks.h"
#include "replay/player.h"
#include "replay/replay.h"
#include "states/replayview.h"
#include "states/sprint.h"
#include "support/support.h"

namespace {

// The writer is finished before its data is read, and the bytes are copied out before it goes out
// of scope.
std::string encoded(Replay const& replay) {
    mpack_writer_t writer;
    replay.encode(writer);
    EXPECT_EQ(writer.finish(), mpack_ok);
    return std::string(writer.data(), writer.size());
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; here their sign bits differ. It would also
// match a NaN with an identical one.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The arguments of one Replay::append call: button masks, the touch sample and the frame's time in
// seconds.
struct Input {
    uint32_t held;
    uint32_t down;
    touchPosition touch;
    double dt;
};

// Frames as the game reads them: presses are the newly held part unless a case says not.
std::vector<Input> frames(std::vector<uint32_t> const& held, double dt) {
    std::vector<Input> out;
    uint32_t before = 0;
    for (uint32_t h : held) {
        // Going from KEY_DLEFT to KEY_DLEFT | KEY_B gives a press of KEY_B alone, as the left key
        // was held before.
        out.push_back({h, h & ~before, {0, 0}, dt});
        before = h;
    }
    return out;
}

// A frame of a whole number of ticks. At 268111856 ticks a second, a sixtieth is 4468530.93 ticks,
// rounded up here.
double const TICK_FRAME = Replay::ticksToSeconds(4468531);

TEST(ReplayCoding, FramesComeBackBitForBit) {
    struct Case {
        char const* name;
        std::vector<Input> input;
    };
    // The "every bit" case leaves KEY_TOUCH out because that bit makes the touch sample count;
    // touches have a case of their own.
    std::vector<Case> cases = {
        {"nothing", {}},
        {"one frame", frames({KEY_A}, TICK_FRAME)},
        {"held and released",
         frames({0, KEY_DLEFT, KEY_DLEFT, KEY_DLEFT | KEY_B, 0, 0}, TICK_FRAME)},
        {"every bit", frames({0xFFFFFFFFu & ~uint32_t(KEY_TOUCH), 0, 0x80000001u}, TICK_FRAME)},
        {"touches, and a touch sample without KEY_TOUCH is not one",
         {{KEY_TOUCH, KEY_TOUCH, {319, 239}, TICK_FRAME},
          {KEY_TOUCH, 0, {12, 200}, TICK_FRAME},
          {KEY_TOUCH | KEY_A, KEY_A, {12, 200}, TICK_FRAME},
          {0, 0, {5, 5}, TICK_FRAME}}},
        // After a pause the sprint's next frame may see a press its previous frame explains
        // differently.
        {"presses that are not the newly held part",
         {{KEY_DLEFT, 0, {0, 0}, TICK_FRAME},
          {KEY_DLEFT, KEY_DLEFT, {0, 0}, TICK_FRAME},
          {0, KEY_START, {0, 0}, TICK_FRAME}}},
        {"frame times that are not whole ticks",
         {{0, 0, {0, 0}, 1.0 / 60.0},
          {0, 0, {0, 0}, 0.0},
          {0, 0, {0, 0}, -0.0},
          {0, 0, {0, 0}, 1e-12},
          {0, 0, {0, 0}, TICK_FRAME},
          {0, 0, {0, 0}, 86400.0 * 365}}},
        {"ticks up and down",
         {{0, 0, {0, 0}, Replay::ticksToSeconds(4468530)},
          {0, 0, {0, 0}, Replay::ticksToSeconds(4468531)},
          {0, 0, {0, 0}, Replay::ticksToSeconds(0)},
          {0, 0, {0, 0}, Replay::ticksToSeconds(268111856ull * 3600)},
          {0, 0, {0, 0}, Replay::ticksToSeconds(1)}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay;
        // The values sit at the edges: the seed has every bit set, 9999 is the largest goal
        // accepted, das fills 16 bits, the date is negative, and the piece count is beyond a
        // signed 32-bit number.
        replay.seed = 0xFFFFFFFFFFFFFFFFull;
        replay.goal = 9999;
        replay.das = 65535;
        replay.arr = 1;
        replay.dropTimer = 0;
        replay.binds = {1, 2, 4, 8, 16, 32, 0xFFFFFFFFu};
        replay.record = {123.456, 7.5, -5, 9999};
        replay.pieces = 4000000000u;
        for (Input const& in : c.input) {
            replay.append(in.held, in.down, in.touch, in.dt);
        }
        std::string const bytes = encoded(replay);
        Replay back;
        String why;
        ASSERT_EQ(Replay::decode(bytes.data(), bytes.size(), back, why), Replay::Decoded::OK)
            << why.c_str();
        EXPECT_EQ(back.seed, replay.seed);
        EXPECT_EQ(back.goal, 9999);
        EXPECT_EQ(back.das, 65535);
        EXPECT_EQ(back.arr, 1);
        EXPECT_EQ(back.dropTimer, 0);
        EXPECT_EQ(back.binds, replay.binds);
        EXPECT_TRUE(sameBits(back.record.time, 123.456));
        EXPECT_TRUE(sameBits(back.record.pps, 7.5));
        EXPECT_EQ(back.record.date, -5);
        EXPECT_EQ(back.record.lines, 9999);
        EXPECT_EQ(back.pieces, 4000000000u);
        ASSERT_EQ(back.frameCount(), c.input.size());
        Replay::Cursor cursor(back);
        // The buttons held in the frame before, needed to work out the expected releases.
        uint32_t before = 0;
        for (size_t i = 0; i < c.input.size(); ++i) {
            ASSERT_FALSE(cursor.done());
            ReplayFrame const f = cursor.next();
            Input const& in = c.input[i];
            EXPECT_EQ(f.held, in.held) << "frame " << i;
            EXPECT_EQ(f.down, in.down) << "frame " << i;
            // Releases are never passed to append, so the cursor must derive them: KEY_DLEFT |
            // KEY_B followed by 0 releases both.
            EXPECT_EQ(f.up, before & ~in.held) << "frame " << i;
            bool const touched = (in.held & KEY_TOUCH) != 0;
            // A position counts only while KEY_TOUCH is held: the sample {5, 5} appended without
            // it comes back as {0, 0}.
            EXPECT_EQ(f.touch.px, touched ? in.touch.px : 0) << "frame " << i;
            EXPECT_EQ(f.touch.py, touched ? in.touch.py : 0) << "frame " << i;
            EXPECT_TRUE(sameBits(f.dt, in.dt)) << "frame " << i << ": " << f.dt << " " << in.dt;
            before = in.held;
        }
        // Together with the check inside the loop, this shows that the cursor ends exactly after
        // the last frame, and at once for an empty replay.
        EXPECT_TRUE(cursor.done());
    }
}

TEST(ReplayCoding, ALongSteadyRunStaysSmall) {
    // Ten minutes of the headless clock (14 frames of one tick count, then one of the other)
    // with a key held now and then: under half a byte a frame, where one value a frame
    // would take two at least.
    Replay replay;
    uint64_t ticks = 0;
    for (uint64_t k = 1; k <= 36000; ++k) {
        // Each time is worked out from the start, so rounding does not add up: k = 1 gives 4468530
        // and k = 2 gives 8937061, a step of 4468531. After 15 frames the total is exactly
        // 67027964.
        uint64_t const now = k * 268111856ull / 60;
        uint32_t const held = (k / 90) % 4 == 0 ? uint32_t(KEY_DLEFT) : 0u;
        // The presses are 0 even in the frames where the key goes down, so those frames do not
        // follow the usual rule of newly held buttons.
        replay.append(held, 0, {0, 0}, Replay::ticksToSeconds(now - ticks));
        ticks = now;
    }
    std::string const bytes = encoded(replay);
    EXPECT_LT(bytes.size(), 36000u / 2);
    Replay back;
    String why;
    EXPECT_EQ(Replay::decode(bytes.data(), bytes.size(), back, why), Replay::Decoded::OK);
}

TEST(ReplayCoding, ValuesNoSprintHasAreRefused) {
    struct Case {
        char const* name;
        // Breaks one value of a replay that decode would otherwise accept. Encoding still
        // succeeds, so the refusal has to come from decode.
        void (*change)(Replay&);
    } const cases[] = {
        {"goal 0", [](Replay& r) { r.goal = 0; }},
        {"goal beyond the game's", [](Replay& r) { r.goal = 10000; }},
        {"a seed whose low bits are not both set", [](Replay& r) { r.seed = 0x1234; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay;
        replay.append(0, 0, {0, 0}, TICK_FRAME);
        c.change(replay);
        std::string const bytes = encoded(replay);
        Replay back;
        String why;
        EXPECT_EQ(Replay::decode(bytes.data(), bytes.size(), back, why),
                  Replay::Decoded::MALFORMED);
        // A refusal must also give its reason.
        EXPECT_FALSE(why.isNull());
    }
}

TEST(ReplayCoding, TrailingBytesAndAChangedCheckAreRefused) {
    Replay replay;
    replay.append(KEY_A, KEY_A, {0, 0}, TICK_FRAME);
    std::string const bytes = encoded(replay);
    Replay back;
    String why;
    // The replay and its check are intact here; the one extra byte alone must cause the refusal.
    std::string const longer = bytes + '\0';
    EXPECT_EQ(Replay::decode(longer.data(), longer.size(), back, why), Replay::Decoded::MALFORMED);
    std::string changed = bytes;
    changed.back() ^= 1; // the check's last byte
    EXPECT_EQ(Replay::decode(changed.data(), changed.size(), back, why),
              Replay::Decoded::MALFORMED);
    // The reason is looked at as well, so that a refusal on other grounds does not pass for a
    // failed check.
    EXPECT_NE(std::string(why.c_str()).find("check"), std::string::npos) << why.c_str();
}

// The streams are kept as the file codes them, so a number in more bytes than the writer
// gives it must be refused by its form, not passed on as the value it reads as.
TEST(ReplayCoding, ANumberLongerThanItsShortestFormIsRefused) {
    Replay replay;
    replay.append(KEY_A, KEY_A, {0, 0}, TICK_FRAME);
    std::string bytes = encoded(replay);
    // In MessagePack, a5 starts a string of five characters and c4 02 a binary value of two bytes.
    // The explicit length of 10 covers all of it.
    std::string const input("\xa5input\xc4\x02\x01\x01", 10); // one frame of A
    size_t const at = bytes.find(input);
    ASSERT_NE(at, std::string::npos);
    // The count 1 in two bytes.
    bytes.replace(at, input.size(), std::string("\xa5input\xc4\x03\x81\x00\x01", 11));
    Replay back;
    String why;
    EXPECT_EQ(Replay::decode(bytes.data(), bytes.size(), back, why), Replay::Decoded::MALFORMED);
    // The wording of the reason tells this refusal from one by the check.
    EXPECT_NE(std::string(why.c_str()).find("not written as"), std::string::npos) << why.c_str();
}

class ReplayPlayback : public testsupport::DeviceTest {};

// The live game's state that a replay must reproduce.
void expectSameGame(Sprint const& replayed, Sprint const& live) {
    Board const& a = replayed.getBoard();
    Board const& b = live.getBoard();
    EXPECT_EQ(a.cells, b.cells);
    EXPECT_EQ(a.linesCleared, b.linesCleared);
    EXPECT_EQ(a.piecesPlaced, b.piecesPlaced);
    EXPECT_EQ(replayed.getPiece().type, live.getPiece().type);
    EXPECT_EQ(replayed.getPiece().pos.x, live.getPiece().pos.x);
    EXPECT_EQ(replayed.getPiece().pos.y, live.getPiece().pos.y);
    EXPECT_EQ(replayed.getQueue(), live.getQueue());
    EXPECT_EQ(replayed.getHold(), live.getHold());
    // The time is a sum of frame times, so even one that differed slightly, or was added in
    // another order, could change its last bits.
    EXPECT_TRUE(sameBits(replayed.getSprintTime(), live.getSprintTime()));
    EXPECT_TRUE(replayed.getInfo() == live.getInfo()) << replayed.getInfo().c_str();
}

TEST_F(ReplayPlayback, ItPlaysTheLiveGameAgainUnderItsOwnSettings) {
    Game& game = Game::get();
    // A reference to the game's own settings, so the assignments here and further down change what
    // the running game sees.
    BaseConfig& live = game.getConfig();
    live.das = 100;
    live.arr = 33;
    live.dropTimer = 40;
    // Hold on B alone; rotate clockwise on X.
    game.getKeybinds().all()[Keybinds::Action::HOLD] = KEY_B;
    game.getKeybinds().all()[Keybinds::Action::ROTATE_CW] = KEY_X;

    Sprint sprint(20);
    Replay replay;
    // Taken before the first update. The same start state gives the replay the same pieces.
    replay.seed = sprint.getStartState();
    replay.goal = 20;
    replay.das = live.das;
    replay.arr = live.arr;
    replay.dropTimer = live.dropTimer;
    for (unsigned a = 0; a < Keybinds::ACTION_COUNT; ++a) {
        replay.binds[a] =
            static_cast<uint32_t>(game.getKeybinds().get(static_cast<Keybinds::Action>(a)));
    }
    // Long holds (shift delay and repeat), turns, soft drops, holds and hard drops, in frame
    // times of every kind.
    struct Step {
        // The buttons stay held for this many frames. An entry of 0 between two uses of one key
        // releases it, so that the second counts as a new press.
        uint32_t held;
        int frames;
    } const plan[] = {
        {0, 70},
        {KEY_DLEFT, 20},
        {KEY_X, 1},
        {0, 3},
        {KEY_DUP, 1},
        {0, 2},
        {KEY_DRIGHT, 25},
        {KEY_Y, 1},
        {KEY_DDOWN, 9},
        {KEY_B, 1},
        {0, 2},
        {KEY_DDOWN, 30},
        {0, 80},
        {KEY_DLEFT, 4},
        {KEY_DUP, 1},
        {0, 1},
        {KEY_B, 1},
        {KEY_DRIGHT, 2},
        {0, 1},
        {KEY_DRIGHT, 3},
        {KEY_DUP, 1},
        {0, 5},
        {KEY_X | KEY_DLEFT, 8},
        {KEY_DUP, 1},
        {KEY_TOUCH, 3},
        {0, 100},
    };
    // Whole ticks, a time between ticks, one tick fewer, and a longer frame.
    double const dts[] = {TICK_FRAME, 1.0 / 60.0, Replay::ticksToSeconds(4468530), 0.02};
    int n = 0;
    for (Step const& step : plan) {
        for (int i = 0; i < step.frames; ++i, ++n) {
            // n runs on across the plan's entries: the first takes 70 frames, so the second starts
            // with dts[2], and long holds meet all four times.
            double const dt = dts[n % 4];
            // The touch has its own arguments, so its bit is taken out of the buttons.
            host::setNextScan(step.held & ~uint32_t(KEY_TOUCH), (step.held & KEY_TOUCH) != 0, 40,
                              50);
            // One scan serves both the recording and the update. Another scan between them would
            // turn a new press into a held key for whichever came second.
            hidScanInput();
            touchPosition touch;
            hidTouchRead(&touch);
            replay.append(hidKeysHeld(), hidKeysDown(), touch, dt);
            sprint.update(dt);
        }
    }
    ASSERT_EQ(game.stateCount(), 0u) << "the plan must not pause or end the sprint";
    // Guards against a plan that does nothing, since two untouched boards would compare as equal.
    ASSERT_GT(sprint.getBoard().piecesPlaced, 3u);
    std::string const bytes = encoded(replay);

    // The live settings and bindings change; the replay keeps its own.
    live.das = 300;
    live.arr = 0;
    live.dropTimer = 0;
    // Left and right change places, and the hard drop goes to A, which the plan never presses. A
    // player that used the live bindings would end with another board.
    game.getKeybinds().all()[Keybinds::Action::LEFT] = KEY_DRIGHT;
    game.getKeybinds().all()[Keybinds::Action::RIGHT] = KEY_DLEFT;
    game.getKeybinds().all()[Keybinds::Action::HARD_DROP] = KEY_A;

    Replay decoded;
    String why;
    ASSERT_EQ(Replay::decode(bytes.data(), bytes.size(), decoded, why), Replay::Decoded::OK);
    // The decoded replay is moved into the player, so the frame count below is compared with the
    // original.
    ReplayPlayer player(std::move(decoded));
    EXPECT_EQ(player.sprint().getStartState(), sprint.getStartState());
    while (player.step()) {
    }
    EXPECT_EQ(player.framesPlayed(), replay.frameCount());
    // The recording stops in the middle of the sprint: running out of frames is not the same as
    // reaching the goal.
    EXPECT_FALSE(player.finished());
    expectSameGame(player.sprint(), sprint);
    // Played under its own rules: the live settings are as they were left.
    EXPECT_EQ(game.getConfig().das, 300);
    // The player's round still has the recorded 100, although the live setting is now 300.
    EXPECT_EQ(player.sprint().getRound().getRules().das, 100);
}

TEST_F(ReplayPlayback, ARecordedPauseOpensNoScreenAndMakesNoSound) {
    Game& game = Game::get();
    game.loadLanguage(String("en_US"));
    Replay replay;
    // The low two bits are both set, as decode demands of a seed.
    replay.seed = 3;
    PlayRules const rules = PlayRules::defaults();
    replay.binds = rules.binds;
    // The start wait, the pause asked for, a frame, and a step left.
    struct Step {
        uint32_t held;
        double dt;
        char const* heard; // in that frame
    } const steps[] = {
        {0, 0.25, ""},
        {0, 0.25, ""},
        {0, 0.25, ""},
        {0, 0.25, ""},
        {KEY_START, TICK_FRAME, ""},
        {0, TICK_FRAME, ""},
        {KEY_DLEFT, TICK_FRAME, "move"},
    };
    for (Step const& step : steps) {
        // No button is held over two frames in these steps, so the held buttons are also the newly
        // pressed ones.
        replay.append(step.held, step.held, {0, 0}, step.dt);
    }
    auto owned = std::make_unique<ReplayView>(std::move(replay));
    // Kept only for comparison: the game takes ownership of the view in the next call.
    State const* view = owned.get();
    game.setState(std::move(owned), false, false);
    for (Step const& step : steps) {
        // The list of sounds keeps growing, so its length before the frame marks where this
        // frame's entries begin.
        size_t const mark = host::soundsStarted().size();
        testsupport::stepFrame();
        std::vector<std::string> const lines = host::soundsStarted();
        std::string heard;
        for (size_t i = mark; i < lines.size(); ++i) {
            // The name is what follows the last space. Without a space, rfind gives npos, and npos
            // + 1 wraps to 0, which takes the whole line. Names are joined directly, so a second
            // "move" would give "movemove" and fail.
            heard += lines[i].substr(lines[i].rfind(' ') + 1);
        }
        // The "move" in the last step shows that the replay plays on after the pause and that
        // sounds do get recorded, which gives the silence before it a meaning.
        EXPECT_EQ(heard, step.heard);
        EXPECT_EQ(game.stateCount(), 1u);
        // A pause screen would change the active state or the count, so both are checked in every
        // frame.
        EXPECT_EQ(game.activeState(), view);
    }
}

} // namespace
