// Replay: one sprint run as the game read it, frame by frame, and its file's coding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/games.h"
#include "config/keybinds.h"
#include "config/mpackfwd.h"
#include "platform/hid.h"
#include "util/string.h"

// One frame of a run: the buttons and touch sample the game read, and the frame's time.
struct ReplayFrame {
    uint32_t held = 0;
    uint32_t down = 0;
    uint32_t up = 0;
    touchPosition touch{0, 0};
    double dt = 0;
};

class Replay {
public:
    // Written into every file; a file of any other version is refused, never played.
    static constexpr uint32_t VERSION = 1;
    // The largest file read: far above a 9,999-line sprint played by hand.
    static constexpr size_t MAX_FILE_SIZE = 16u << 20;
    // A day of frames at 60 per second.
    static constexpr uint32_t MAX_FRAMES = 60u * 60 * 60 * 24;
    // The goals the game offers.
    static constexpr uint16_t MAX_GOAL = 9999;

    // What the run started from: the generator's state when it began (the same state deals
    // the same pieces), the goal and the settings that shape play.
    uint64_t seed = 3;
    uint16_t goal = 20;
    uint16_t das = 200;
    uint16_t arr = 0;
    uint16_t dropTimer = 5;
    // Each action's mask, by the action's value.
    std::array<uint32_t, Keybinds::ACTION_COUNT> binds{};
    // What it produced: the record (its lines are the goal) and the pieces locked.
    SavedGame record;
    uint32_t pieces = 0;

    // Appends the next frame. `down` costs nothing where it is the part of `held` that was
    // not held in the frame before (the usual case); the touch is kept while KEY_TOUCH is
    // held. A frame time that is a whole number of system ticks is kept as ticks.
    void append(uint32_t held, uint32_t down, touchPosition touch, double dt);
    uint32_t frameCount() const { return frames; }
    // Room for `count` frames each unlike the last, so recording that many never allocates.
    void reserve(size_t count);
    // Back to a default replay of no frames, keeping the room reserved.
    void clear();

    // The frames from the first, one at a time, each decoded from the coded streams as it
    // is reached. The replay must outlive the cursor and not change under it.
    class Cursor {
    public:
        explicit Cursor(Replay const& replay);
        bool done() const { return frame >= replay.frames; }
        // The next frame; only while not done.
        ReplayFrame next();
        // Frames returned so far.
        uint32_t position() const { return frame; }

    private:
        // What is left of a stream.
        struct Stream {
            char const* p;
            char const* end;
        };
        static uint64_t take(Stream& s);
        // The next press, and the next frame time that is not whole ticks.
        void readDown(uint64_t from);
        void readDt(uint64_t from);

        Replay const& replay;
        uint32_t frame = 0;
        Stream input, downs, ticks, dts;
        uint32_t inputLeft = 0, tickLeft = 0;
        uint32_t held = 0, runHeld = 0;
        uint16_t x = 0, y = 0;
        uint64_t tickCount = 0;
        uint64_t downFrame = 0, dtFrame = 0; // the next entry's frame
        uint32_t downMask = 0;
        double dtValue = 0;
    };

    // The file: one MessagePack map, its frames in run-length coded streams, closed by a
    // CRC-32 of everything before it.
    void encode(mpack_writer_t& writer) const;

    enum class Decoded {
        OK,
        MALFORMED, // truncated, changed, foreign or out of range
        VERSION,   // a format version this program does not know
    };
    // Reads a file's bytes into `out`. Anything but a file exactly as encode writes it is
    // refused, with a short reason in `why`.
    static Decoded decode(char const* data, size_t size, Replay& out, String& why);

    // The frame time the game computes from a tick difference.
    static double ticksToSeconds(uint64_t ticks);

private:
    struct InputRun {
        uint32_t count;
        uint32_t held;
        uint16_t x, y; // while KEY_TOUCH is held
    };
    struct TickRun {
        uint32_t count; // frames with the same tick count
        int64_t delta;  // that count's change from the run before
    };
    // The stream coding, in the source file.
    friend struct ReplayCoding;

    uint32_t frames = 0;
    // The four streams as the file codes them. While appending, the last input run and the
    // last tick run stay open (their counts still grow) and are coded when a different run
    // begins; a decoded replay has none open.
    std::string input;
    std::string downs;
    std::string ticks;
    std::string dts; // frame times that are not whole ticks
    InputRun openInput{};
    TickRun openTick{};
    // For append: the frame after the last press and time coded.
    uint64_t nextDown = 0, nextDt = 0;
    uint32_t lastHeld = 0;
    uint64_t lastTicks = 0;
};
