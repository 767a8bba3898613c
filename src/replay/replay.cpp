// Replay: appending and walking frames, and the file's coding: one MessagePack map whose
// frames are run-length coded streams of variable-length integers, closed by a CRC-32.
#include "replay/replay.h"

#include <cmath>
#include <cstring>
#include <string>

#include "config/mpack.h"
#include "platform/svc.h"
#include "util/sds.h"

namespace {

// A frame longer than this (about an hour: a machine woken from sleep) keeps its time as a
// double instead of a tick count.
constexpr int64_t MAX_FRAME_TICKS = int64_t(1) << 40;

// The table holds the effect of each possible byte after its eight shifts and is built once, on
// the first call. Every later byte then costs one lookup. Empty input gives 0, as the two
// inversions cancel.
uint32_t crc32(char const* data, size_t size) {
    static auto const table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c = table[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// Seven bits per byte, lowest first, with the top bit set on every byte but the last. 300 becomes
// 0xAC 0x02, and 0 still takes one byte.
void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Interleaves the signs so that small changes either way stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Writes the bit pattern, top byte first, so the value comes back exactly; Reader::float64 relies
// on this order.
void putDouble(std::string& out, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(bits >> shift));
    }
}

// Compares representations, not values: 0.0 and -0.0 differ here although == calls them equal.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The whole tick count whose frame time is exactly `dt`, if there is one.
bool secondsToTicks(double dt, uint64_t& ticks) {
    // The negated comparison refuses NaN as well as negative times, and the upper bound limits
    // what llround is given.
    if (!(dt >= 0) || dt > 1e9) {
        return false;
    }
    auto const guess = static_cast<uint64_t>(std::llround(dt * 1000.0 * TICKS_PER_MSEC));
    // Rounding can land one tick off, so both neighbours are tried too. For a guess of 0, guess -
    // 1 wraps to the largest value and fails the range test.
    for (uint64_t t : {guess, guess - 1, guess + 1}) {
        if (t <= uint64_t(MAX_FRAME_TICKS) && sameBits(Replay::ticksToSeconds(t), dt)) {
            ticks = t;
            return true;
        }
    }
    return false;
}

// Variable-length integers from a stream; a stream that ends inside a value, or a value
// above its limit, clears `ok`; a value in more bytes than the writer gives it clears
// `shortest`.
struct Reader {
    char const* p;
    char const* end;
    bool ok = true;
    bool shortest = true;

    // Nothing sets ok back to true, so a caller may read several values in a row and test ok once,
    // and a loop on more ends after a failure.
    bool more() const { return ok && p < end; }
    uint64_t varint(uint64_t max) {
        uint64_t v = 0;
        for (unsigned shift = 0;; shift += 7) {
            // A 64-bit value takes at most ten bytes, at shifts 0 to 63; an eleventh is refused
            // before it is read.
            if (p >= end || shift > 63) {
                ok = false;
                return 0;
            }
            auto const b = static_cast<uint8_t>(*p++);
            v |= uint64_t(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                // A final byte of 0 after others is padding: 0x80 0x00 reads as 0, which the
                // writer codes in one byte. At shift 63 only one bit is left, so a last byte above
                // 1 would lose bits.
                shortest = shortest && (b != 0 || shift == 0) && (shift < 63 || b <= 1);
                break;
            }
        }
        if (v > max) {
            ok = false;
            return 0;
        }
        return v;
    }
    double float64() {
        // Too few bytes clear ok and leave p where it was, so nothing is read past the end.
        if (end - p < 8) {
            ok = false;
            return 0;
        }
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits = bits << 8 | static_cast<uint8_t>(*p++);
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

} // namespace

// The four streams, written and checked.
struct ReplayCoding {
    static void put(std::string& out, Replay::InputRun const& run) {
        putVarint(out, run.count);
        putVarint(out, run.held);
        // The coordinates are present only when the touch bit is set in held. checkInput and
        // Cursor::next decide by the same bit, so all three must change together.
        if ((run.held & KEY_TOUCH) != 0) {
            putVarint(out, run.x);
            putVarint(out, run.y);
        }
    }
    static void put(std::string& out, Replay::TickRun const& run) {
        putVarint(out, run.count);
        putVarint(out, zigzag(run.delta));
    }
    // A stream with its open run coded after it; `scratch` holds the bytes when there is one.
    template <typename Run>
    static StringView closed(std::string const& stream, Run const& open, std::string& scratch) {
        // Without an open run the view points straight into the stream. Otherwise the run is added
        // to a copy, so encoding leaves the replay unchanged and frames can still be appended.
        if (open.count == 0) {
            return StringView(stream.data(), stream.size());
        }
        scratch = stream;
        put(scratch, open);
        return StringView(scratch.data(), scratch.size());
    }

    static Reader reader(mpack_node_t node) {
        char const* data = node.binData();
        return Reader{data, data + node.binLength()};
    }

    // Each check returns a reason when the stream does not fit the frame count.
    static char const* checkInput(Reader& in, uint32_t frames) {
        uint64_t total = 0;
        while (in.more()) {
            // The limit is the number of frames still uncovered, so total cannot pass frames and
            // the subtraction cannot wrap. With 7 of 10 frames covered, a count of 4 fails.
            uint64_t const count = in.varint(frames - total);
            uint32_t const held = static_cast<uint32_t>(in.varint(UINT32_MAX));
            if ((held & KEY_TOUCH) != 0) {
                in.varint(UINT16_MAX);
                in.varint(UINT16_MAX);
            }
            // An empty run is refused because Cursor::next would count it down from 0 and wrap.
            if (!in.ok || count == 0) {
                return "its input does not fit its frames";
            }
            total += count;
        }
        return in.ok && total == frames ? nullptr : "its input does not fit its frames";
    }
    static char const* checkDowns(Reader& in, uint32_t frames) {
        uint64_t next = 0;
        while (in.more()) {
            // Gaps count from the frame after the last entry, so entries at frames 5 and 9 are
            // coded as 5 and 3. Frames therefore strictly increase, and the 64-bit sum cannot
            // wrap.
            uint64_t const frame = next + in.varint(UINT32_MAX);
            in.varint(UINT32_MAX);
            if (!in.ok || frame >= frames) {
                return "its presses do not fit its frames";
            }
            next = frame + 1;
        }
        return in.ok ? nullptr : "its presses do not fit its frames";
    }
    static char const* checkTicks(Reader& in, uint32_t frames) {
        uint64_t total = 0;
        int64_t value = 0;
        while (in.more()) {
            uint64_t const count = in.varint(frames - total);
            int64_t const delta = unzigzag(in.varint(zigzag(-MAX_FRAME_TICKS)));
            if (!in.ok || count == 0) {
                return "its frame times do not fit its frames";
            }
            // Changes add up to the tick count itself, which is tested after each run, so the sum
            // stays bounded and the cursor never reaches a negative count.
            value += delta;
            if (value < 0 || value > MAX_FRAME_TICKS) {
                return "its frame times are out of range";
            }
            total += count;
        }
        return in.ok && total == frames ? nullptr : "its frame times do not fit its frames";
    }
    static char const* checkDts(Reader& in, uint32_t frames) {
        uint64_t next = 0;
        while (in.more()) {
            uint64_t const frame = next + in.varint(UINT32_MAX);
            double const dt = in.float64();
            // The negated comparison also catches NaN, and isfinite catches infinity.
            if (!in.ok || frame >= frames || !(dt >= 0) || !std::isfinite(dt)) {
                return "its frame times do not fit its frames";
            }
            next = frame + 1;
        }
        return in.ok ? nullptr : "its frame times do not fit its frames";
    }

    // Everything but the closing check, which covers these bytes.
    static void body(Replay const& r, mpack_writer_t& w) {
        // Twelve values, four streams and the check that encode adds afterwards make 17, so the
        // map is still one member short when body returns. A new member must raise this count, and
        // decode must read it.
        w.startMap(17);
        w.writeStr("version");
        w.writeUint(Replay::VERSION);
        w.writeStr("goal");
        w.writeUint(r.goal);
        w.writeStr("seed");
        w.writeUint(r.seed);
        w.writeStr("das");
        w.writeUint(r.das);
        w.writeStr("arr");
        w.writeUint(r.arr);
        w.writeStr("dropTimer");
        w.writeUint(r.dropTimer);
        w.writeStr("binds");
        w.startArray(Keybinds::ACTION_COUNT);
        for (uint32_t mask : r.binds) {
            w.writeUint(mask);
        }
        w.finishArray();
        w.writeStr("time");
        w.writeDouble(r.record.time);
        w.writeStr("pps");
        w.writeDouble(r.record.pps);
        w.writeStr("date");
        w.writeInt(r.record.date);
        w.writeStr("pieces");
        w.writeUint(r.pieces);
        w.writeStr("frames");
        w.writeUint(r.frames);
        // Declared outside closed because the views in streams may point into these strings until
        // the last writeBin.
        std::string inputScratch, tickScratch;
        StringView const streams[] = {
            closed(r.input, r.openInput, inputScratch), StringView(r.downs.data(), r.downs.size()),
            closed(r.ticks, r.openTick, tickScratch), StringView(r.dts.data(), r.dts.size())};
        char const* const names[] = {"input", "down", "ticks", "dt"};
        for (size_t i = 0; i < 4; ++i) {
            w.writeStr(StringView(names[i], std::strlen(names[i])));
            w.writeBin(streams[i]);
        }
    }
};

// secondsToTicks compares this result bit for bit with the recorded time, so even a reordering
// that changes only the rounding would alter which frames are stored as ticks and how saved
// replays run.
double Replay::ticksToSeconds(uint64_t ticks) {
    // As the frame loop computes its dt.
    return (ticks / TICKS_PER_MSEC) / 1000.0;
}

void Replay::reserve(size_t count) {
    // The most each stream takes for one frame unlike the last: an input run (count, buttons,
    // touch), a press (gap, buttons), a tick run (count, change) and a frame time (gap, float).
    input.reserve(count * 16);
    // A 32-bit number takes up to five bytes at seven bits each and a 64-bit one ten: 5 + 5 for a
    // press, 5 + 10 for a tick run, 5 + 8 for a frame time.
    downs.reserve(count * 10);
    ticks.reserve(count * 15);
    dts.reserve(count * 13);
}

// Assigning a fresh Replay alone would give up the streams' memory. The strings are moved out
// first, emptied and moved back, so a new run can reuse the capacity of the last.
void Replay::clear() {
    std::string keptInput = std::move(input);
    std::string keptDowns = std::move(downs);
    std::string keptTicks = std::move(ticks);
    std::string keptDts = std::move(dts);
    *this = Replay{};
    keptInput.clear();
    keptDowns.clear();
    keptTicks.clear();
    keptDts.clear();
    input = std::move(keptInput);
    downs = std::move(keptDowns);
    ticks = std::move(keptTicks);
    dts = std::move(keptDts);
}

void Replay::append(uint32_t held, uint32_t down, touchPosition touch, double dt) {
    bool const touched = (held & KEY_TOUCH) != 0;
    // Coordinates without a touch are zeroed, so leftover values cannot split a run of otherwise
    // equal frames.
    uint16_t const x = touched ? touch.px : 0;
    uint16_t const y = touched ? touch.py : 0;
    if (openInput.count > 0 && openInput.held == held && openInput.x == x && openInput.y == y) {
        ++openInput.count;
    } else {
        if (openInput.count > 0) {
            // A run is coded only when a different frame ends it. The last run stays in openInput,
            // where closed and Cursor::next pick it up.
            ReplayCoding::put(input, openInput);
        }
        openInput = {1, held, x, y};
    }
    // Frames are increasing: each is coded as its gap from the last.
    if (down != (held & ~lastHeld)) {
        // Reached only when the presses differ from what the change in held buttons implies; the
        // cursor derives the ordinary ones itself, so they cost no bytes.
        putVarint(downs, frames - nextDown);
        putVarint(downs, down);
        nextDown = uint64_t(frames) + 1;
    }
    lastHeld = held;

    // Runs of frames with the same tick count, each run coded by its change from the last.
    uint64_t t = 0;
    if (!secondsToTicks(dt, t)) {
        putVarint(dts, frames - nextDt);
        putDouble(dts, dt);
        nextDt = uint64_t(frames) + 1;
        // The exact time is now in dts. Repeating the last tick count keeps the tick runs covering
        // every frame without starting a new one, and the cursor replaces the value from dts.
        t = lastTicks;
    }
    if (openTick.count > 0 && t == lastTicks) {
        ++openTick.count;
    } else {
        if (openTick.count > 0) {
            ReplayCoding::put(ticks, openTick);
        }
        // From a last count of 0, frames of 100, 100 and 103 ticks give a run of 2 with change
        // +100, then a run of 1 with change +3. lastTicks must therefore be updated only after
        // this.
        openTick = {1, static_cast<int64_t>(t) - static_cast<int64_t>(lastTicks)};
    }
    lastTicks = t;
    // Counted last, because the gaps above need this frame's own index, which starts at 0.
    ++frames;
}

Replay::Cursor::Cursor(Replay const& replay)
    : replay(replay), input{replay.input.data(), replay.input.data() + replay.input.size()},
      downs{replay.downs.data(), replay.downs.data() + replay.downs.size()},
      ticks{replay.ticks.data(), replay.ticks.data() + replay.ticks.size()},
      dts{replay.dts.data(), replay.dts.data() + replay.dts.size()} {
    // The first entry of each sparse stream is read ahead, so next only has to compare frame
    // numbers.
    readDown(0);
    readDt(0);
}

// The streams were checked when decoded (or written by append): every read succeeds.
uint64_t Replay::Cursor::take(Stream& s) {
    Reader in{s.p, s.end};
    uint64_t const v = in.varint(UINT64_MAX);
    s.p = in.p;
    return v;
}

// Each entry's frame is its gap from `from`, the frame after the entry before (0 for the
// first); past the last entry no frame matches.
void Replay::Cursor::readDown(uint64_t from) {
    if (downs.p >= downs.end) {
        downFrame = UINT64_MAX;
        return;
    }
    downFrame = from + take(downs);
    downMask = static_cast<uint32_t>(take(downs));
}

void Replay::Cursor::readDt(uint64_t from) {
    if (dts.p >= dts.end) {
        dtFrame = UINT64_MAX;
        return;
    }
    dtFrame = from + take(dts);
    Reader in{dts.p, dts.end};
    dtValue = in.float64();
    dts.p = in.p;
}

// The caller must stop after the last frame, as ReplayPlayer::step does: further calls would load
// the open run again, and an empty one would make the countdown wrap.
ReplayFrame Replay::Cursor::next() {
    ReplayFrame f;
    if (inputLeft == 0) {
        if (input.p < input.end) {
            inputLeft = static_cast<uint32_t>(take(input));
            runHeld = static_cast<uint32_t>(take(input));
            x = y = 0;
            if ((runHeld & KEY_TOUCH) != 0) {
                x = static_cast<uint16_t>(take(input));
                y = static_cast<uint16_t>(take(input));
            }
        } else {
            // The coded runs are used up, so the rest is the run append has not yet closed. This
            // lets a replay be played straight from memory, without encoding it first.
            inputLeft = replay.openInput.count;
            runHeld = replay.openInput.held;
            x = replay.openInput.x;
            y = replay.openInput.y;
        }
    }
    --inputLeft;
    f.held = runHeld;
    // Both edges come from the previous frame's buttons: going from A and B to B and X gives X
    // down and A up. held must keep its old value until both are computed.
    f.down = runHeld & ~held;
    f.up = held & ~runHeld;
    if ((runHeld & KEY_TOUCH) != 0) {
        f.touch = {x, y};
    }
    if (downFrame == frame) {
        // A stored mask replaces the derived one; releases are always derived, since append takes
        // none.
        f.down = downMask;
        readDown(downFrame + 1);
    }
    held = runHeld;

    if (tickLeft == 0) {
        if (ticks.p < ticks.end) {
            tickLeft = static_cast<uint32_t>(take(ticks));
            // A negative change works through unsigned wrap-around: 100 plus -3 cast to 64 bits
            // gives 97.
            tickCount += static_cast<uint64_t>(unzigzag(take(ticks)));
        } else {
            tickLeft = replay.openTick.count;
            tickCount += static_cast<uint64_t>(replay.openTick.delta);
        }
    }
    --tickLeft;
    f.dt = ticksToSeconds(tickCount);
    if (dtFrame == frame) {
        f.dt = dtValue;
        readDt(dtFrame + 1);
    }
    ++frame;
    return f;
}

void Replay::encode(mpack_writer_t& writer) const {
    ReplayCoding::body(*this, writer);
    // Taken before the key "check" is written, so it covers the bytes from the map's header to the
    // last stream. The writer must be empty when encode is called, or earlier bytes would be
    // counted too.
    uint32_t const check = crc32(writer.data(), writer.size());
    writer.writeStr("check");
    writer.writeUint(check);
    writer.finishMap();
}

// out is reset first and filled along the way, so after any result but OK it may hold part of a
// replay and must not be used. why is set only on failure.
Replay::Decoded Replay::decode(char const* data, size_t size, Replay& out, String& why) {
    out = Replay{};
    auto malformed = [&](char const* what) {
        why = String(what);
        return Decoded::MALFORMED;
    };
    if (size > MAX_FILE_SIZE) {
        return malformed("it is larger than any replay");
    }
    mpack_tree_t tree;
    tree.parseData(data, size);
    mpack_node_t root = tree.root();
    if (tree.error() != mpack_ok) {
        return malformed("it is truncated or not MessagePack");
    }
    if (root.type() != mpack_type_map) {
        return malformed("it is not a replay");
    }
    mpack_node_t version = root.mapOptional("version");
    if (version.type() != mpack_type_uint) {
        return malformed("it is not a replay (no format version)");
    }
    uint64_t const v = version.u64();
    // Judged before the other members, so a file in another format version is reported as such and
    // not as malformed.
    if (v != VERSION) {
        why = String(sdscatprintf(sdsempty(), "its format version %llu is not supported",
                                  static_cast<unsigned long long>(v)));
        return Decoded::VERSION;
    }

    // Failures gather here while the members are read, and one test covers them before any stream
    // is walked. Values cast down from too large a number are refused by that test.
    bool ok = true;
    auto number = [&](StringView key, uint64_t max) -> uint64_t {
        mpack_node_t node = root.mapOptional(key);
        if (node.type() != mpack_type_uint) {
            ok = false;
            return 0;
        }
        uint64_t const value = node.u64();
        ok = ok && value <= max;
        return value;
    };
    auto real = [&](StringView key) -> double {
        mpack_node_t node = root.mapOptional(key);
        ok = ok && node.type() == mpack_type_double;
        return node.doubleValue();
    };
    out.goal = static_cast<uint16_t>(number("goal", MAX_GOAL));
    out.seed = number("seed", UINT64_MAX);
    out.das = static_cast<uint16_t>(number("das", UINT16_MAX));
    out.arr = static_cast<uint16_t>(number("arr", UINT16_MAX));
    out.dropTimer = static_cast<uint16_t>(number("dropTimer", UINT16_MAX));
    mpack_node_t binds = root.mapOptional("binds");
    ok = ok && binds.type() == mpack_type_array && binds.arrayLength() == Keybinds::ACTION_COUNT;
    for (size_t i = 0; ok && i < Keybinds::ACTION_COUNT; ++i) {
        mpack_node_t mask = binds.arrayAt(i);
        ok = mask.type() == mpack_type_uint && mask.u64() <= UINT32_MAX;
        out.binds[i] = static_cast<uint32_t>(mask.u64());
    }
    out.record.time = real("time");
    out.record.pps = real("pps");
    mpack_node_t date = root.mapOptional("date");
    // A non-negative integer can carry MessagePack's unsigned type even when written as signed, so
    // both are accepted.
    ok = ok && (date.type() == mpack_type_uint || date.type() == mpack_type_int);
    out.record.date = date.i64();
    out.pieces = static_cast<uint32_t>(number("pieces", UINT32_MAX));
    out.frames = static_cast<uint32_t>(number("frames", MAX_FRAMES));
    // Only presence and range matter here; the value itself is compared when the replay is encoded
    // again below.
    number("check", UINT32_MAX);
    char const* const names[] = {"input", "down", "ticks", "dt"};
    mpack_node_t streams[4] = {root, root, root, root};
    for (size_t i = 0; i < 4; ++i) {
        streams[i] = root.mapOptional(StringView(names[i], std::strlen(names[i])));
        ok = ok && streams[i].type() == mpack_type_bin;
    }
    if (!ok || tree.error() != mpack_ok) {
        return malformed("a member is missing, of the wrong type or out of range");
    }
    // The generator starts with its two low bits set, so a seed ending in binary 11, such as 7,
    // passes and 6 does not.
    if (out.goal == 0 || (out.seed & 3) != 3) {
        return malformed("its goal or seed cannot come from a sprint");
    }
    // The line count is not in the file; a finished sprint's is its goal.
    out.record.lines = out.goal;
    // The streams are checked here and kept as they are coded; the frames are decoded only
    // as a cursor reaches them.
    Reader readers[] = {ReplayCoding::reader(streams[0]), ReplayCoding::reader(streams[1]),
                        ReplayCoding::reader(streams[2]), ReplayCoding::reader(streams[3])};
    // All four checks run while this list is built, before the first problem is looked at, so the
    // loop below can rely on each reader's shortest.
    for (char const* problem : {ReplayCoding::checkInput(readers[0], out.frames),
                                ReplayCoding::checkDowns(readers[1], out.frames),
                                ReplayCoding::checkTicks(readers[2], out.frames),
                                ReplayCoding::checkDts(readers[3], out.frames)}) {
        if (problem != nullptr) {
            return malformed(problem);
        }
    }
    // The streams are kept byte for byte, so encoding them again would repeat any padded integer
    // and the comparison below could not see it. It has to be caught here.
    for (Reader const& in : readers) {
        if (!in.shortest) {
            return malformed("it is not written as this program writes replays");
        }
    }
    std::string* const kept[] = {&out.input, &out.downs, &out.ticks, &out.dts};
    for (size_t i = 0; i < 4; ++i) {
        // Copies the bytes, so the replay no longer depends on data or the tree. The order of kept
        // must match names.
        kept[i]->assign(streams[i].binData(), streams[i].binLength());
    }

    // Only the bytes this program writes for these values are taken: any other byte is a
    // change, caught here or by the check.
    mpack_writer_t again;
    out.encode(again);
    if (again.finish() != mpack_ok) {
        return malformed("it cannot be written back");
    }
    // Equality also proves the check, since encode computed it afresh. Reordered keys, extra
    // members or wider integer codings all fail here.
    if (again.size() == size && std::memcmp(again.data(), data, size) == 0) {
        return Decoded::OK;
    }
    mpack_writer_t body;
    ReplayCoding::body(out, body);
    // If everything before the check is as written, the difference lies in the check or after it.
    // The size test keeps memcmp inside data.
    if (body.size() <= size && std::memcmp(body.data(), data, body.size()) == 0) {
        return malformed("its check does not match: the file was changed");
    }
    return malformed("it is not written as this program writes replays");
}
