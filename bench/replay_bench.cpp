// Replays: the file sizes of sprints of 20, 40, 1,000 and 9,999 lines played by a simple
// placer at the real game, and the time to load (read and decode) each replay; the heap
// used to verify and to open a dense replay near the largest size read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "alloc_count.h"
#include "bench_game.h"
#include "config/mpack.h"
#include "game.h"
#include "game/shapes.h"
#include "platform/hid.h"
#include "platform/testhooks.h"
#include "replay/replay.h"
#include "replay/replays.h"
#include "replay/verify.h"
#include "states/replayview.h"
#include "states/sprint.h"

namespace {

using Cells = std::array<bool, 200>;

PieceShape turned(PieceType type, uint32_t turns) {
    PieceShape shape = *Shapes::ALL[static_cast<uint32_t>(type)];
    for (uint32_t t = 0; t < turns; ++t) {
        shape = shape.rotated(false);
    }
    return shape;
}

bool fits(Cells const& cells, PieceShape const& s, int x, int y) {
    for (uint32_t r = 0; r < s.size; ++r) {
        for (uint32_t c = 0; c < s.size; ++c) {
            int const bx = x + int(c), by = y + int(r);
            if (s.at(r, c) && (bx < 0 || bx >= 10 || by < 0 || by >= 20 || cells[by * 10 + bx])) {
                return false;
            }
        }
    }
    return true;
}

struct Placed {
    int lines = 0;
    double landing = 0; // height of the piece's middle where it came to rest
};

// Drops and writes the shape, clears rows.
Placed place(Cells& cells, PieceShape const& s, int x) {
    int y = 0;
    while (fits(cells, s, x, y + 1)) {
        ++y;
    }
    int top = 20, bottom = -1;
    for (uint32_t r = 0; r < s.size; ++r) {
        for (uint32_t c = 0; c < s.size; ++c) {
            if (s.at(r, c)) {
                cells[(y + r) * 10 + x + c] = true;
                top = std::min(top, int(y + r));
                bottom = std::max(bottom, int(y + r));
            }
        }
    }
    Placed placed;
    placed.landing = 20 - (top + bottom) * 0.5;
    for (int row = 19; row >= 0;) {
        bool full = true;
        for (int c = 0; c < 10; ++c) {
            full = full && cells[row * 10 + c];
        }
        if (!full) {
            --row;
            continue;
        }
        ++placed.lines;
        for (int k = row; k > 0; --k) {
            for (int c = 0; c < 10; ++c) {
                cells[k * 10 + c] = cells[(k - 1) * 10 + c];
            }
        }
        for (int c = 0; c < 10; ++c) {
            cells[c] = false;
        }
    }
    return placed;
}

// Dellacherie's weights: landing height, rows cleared, row and column transitions, holes
// and wells.
double score(Cells const& cells, Placed placed) {
    auto filled = [&](int x, int y) {
        return x < 0 || x >= 10 || y >= 20 || (y >= 0 && cells[y * 10 + x]);
    };
    int rowTransitions = 0, columnTransitions = 0, holes = 0, wells = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x <= 10; ++x) {
            rowTransitions += filled(x - 1, y) != filled(x, y);
        }
    }
    for (int x = 0; x < 10; ++x) {
        bool covered = false;
        int depth = 0;
        for (int y = 0; y <= 20; ++y) {
            if (y > 0) {
                columnTransitions += filled(x, y - 1) != filled(x, y);
            }
            if (y == 20) {
                break;
            }
            if (filled(x, y)) {
                covered = true;
                depth = 0;
                continue;
            }
            holes += covered;
            if (filled(x - 1, y) && filled(x + 1, y)) {
                wells += ++depth;
            } else {
                depth = 0;
            }
        }
    }
    return -4.500158825082766 * placed.landing + 3.4181268101392694 * placed.lines -
           3.2178882868487753 * rowTransitions - 9.348695305445199 * columnTransitions -
           7.899265427351652 * holes - 3.3855972247263626 * wells;
}

struct Target {
    uint32_t turns = 0;
    int x = 0;
};

Target plan(Sprint const& sprint) {
    Cells cells{};
    Board const& board = sprint.getBoard();
    for (unsigned y = 0; y < 20; ++y) {
        for (unsigned x = 0; x < 10; ++x) {
            cells[y * 10 + x] = board.at(x, y) != PieceType::NONE;
        }
    }
    PieceType const type = sprint.getPiece().type;
    Target best;
    double bestScore = -1e18;
    for (uint32_t turns = 0; turns < (type == PieceType::O ? 1u : 4u); ++turns) {
        PieceShape const shape = turned(type, turns);
        int const spawn = int(sprint.getPiece().pos.x);
        for (int x = -3; x < 10; ++x) {
            bool reachable = fits(cells, shape, spawn, 0);
            for (int step = spawn; reachable && step != x; step += x > spawn ? 1 : -1) {
                reachable = fits(cells, shape, step + (x > spawn ? 1 : -1), 0);
            }
            if (!reachable) {
                continue;
            }
            Cells trial = cells;
            Placed const placed = place(trial, shape, x);
            double const s = score(trial, placed);
            if (s > bestScore) {
                bestScore = s;
                best = {turns, x};
            }
        }
    }
    return best;
}

// Plays a sprint of `goal` lines at the game's frame loop (without drawing) by turning and
// shifting each piece to its place and dropping it; returns its replay's bytes.
std::string playSprint(uint16_t goal) {
    Game& game = Game::get();
    auto owned = std::make_unique<Sprint>(goal);
    Sprint& sprint = *owned;
    game.setState(std::move(owned), false, false);
    double const dt = Replay::ticksToSeconds(4468531);
    uint32_t placed = ~0u;
    Target target;
    u32 last = 0;
    int tries = 0;
    while (game.activeState() == &sprint) {
        u32 held = 0;
        Piece const& piece = sprint.getPiece();
        if (sprint.getSprintTime() > 0 && last == 0) {
            if (sprint.getBoard().piecesPlaced != placed) {
                placed = sprint.getBoard().piecesPlaced;
                target = plan(sprint);
                tries = 0;
            }
            if (++tries > 12) {
                held = KEY_DUP;
            } else if (piece.rotation != target.turns) {
                held = target.turns == 3 ? KEY_Y : KEY_B;
            } else if (int(piece.pos.x) != target.x) {
                held = int(piece.pos.x) < target.x ? KEY_DRIGHT : KEY_DLEFT;
            } else {
                held = KEY_DUP;
            }
        }
        last = held;
        host::setNextScan(held);
        hidScanInput();
        game.update(dt);
        if (sprint.getPiece().dead) {
            return {};
        }
    }
    for (auto const& entry : std::filesystem::directory_iterator(bench::dataFile("replays"))) {
        std::string const name = entry.path().filename().string();
        if (name.ends_with("-" + std::to_string(goal) + ".mp")) {
            std::ifstream in(entry.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return {};
}

} // namespace

// Played in the benchmarks' own game and folder, once per goal.
std::string const& bench::replayOf(uint16_t goal) {
    static std::map<uint16_t, std::string> replays;
    bench::game();
    auto it = replays.find(goal);
    if (it == replays.end()) {
        it = replays.emplace(goal, playSprint(goal)).first;
    }
    return it->second;
}

namespace {

// Loading a record's replay as the table does (the bounded read of its file, the decoding
// and its checks); counters give the file's size and frames.
void BM_ReplayLoad(benchmark::State& state) {
    std::string const& bytes = bench::replayOf(static_cast<uint16_t>(state.range(0)));
    if (bytes.empty()) {
        state.SkipWithError("the placer topped out");
        return;
    }
    Replay replay;
    String why;
    if (Replay::decode(bytes.data(), bytes.size(), replay, why) != Replay::Decoded::OK) {
        state.SkipWithError(why.c_str());
        return;
    }
    SavedGame const record = replay.record;
    for (auto _ : state) {
        Replay::Decoded const decoded = Replays::load(record, replay, why);
        if (decoded != Replay::Decoded::OK) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["frames"] = replay.frameCount();
    state.counters["pieces"] = replay.pieces;
    state.counters["bytes_per_frame"] = double(bytes.size()) / replay.frameCount();
}
BENCHMARK(BM_ReplayLoad)->Arg(20)->Arg(40)->Arg(1000)->Arg(9999)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A replay near the largest file read, every frame's buttons and tick count changed, so
// that no run covers two frames.
std::string const& denseReplay() {
    static std::string const bytes = [] {
        Replay replay;
        replay.record.time = 1.0;
        replay.record.pps = 1.0;
        uint64_t rng = 88172645463325252ull;
        uint32_t last = 0;
        for (uint32_t i = 0; i < 3'000'000; ++i) {
            rng ^= rng << 13;
            rng ^= rng >> 7;
            rng ^= rng << 17;
            uint32_t const held = uint32_t(rng) & 0xFFF;
            replay.append(held, held & ~last, {0, 0}, Replay::ticksToSeconds(4468530 + (i & 1)));
            last = held;
        }
        mpack_writer_t writer;
        replay.encode(writer);
        writer.finish();
        return std::string(writer.data(), writer.size());
    }();
    return bytes;
}

// The heap's peak above what was held before, as a multiple of the file's size.
template <typename Work>
void peakOf(benchmark::State& state, Work work) {
    std::string const& bytes = denseReplay();
    if (bytes.size() > Replay::MAX_FILE_SIZE) {
        state.SkipWithError("the dense replay is larger than any replay read");
        return;
    }
    bench::game();
    double ratio = 0;
    for (auto _ : state) {
        alloccount::resetPeak();
        int64_t const before = alloccount::liveBytes();
        work(bytes);
        ratio = double(alloccount::peakBytes() - before) / double(bytes.size());
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["peak/file"] = ratio;
}

// Verifying it as --verify-replay does: decoding and playing every frame.
void BM_ReplayVerifyPeak(benchmark::State& state) {
    peakOf(state, [](std::string const& bytes) {
        benchmark::DoNotOptimize(verifyReplay(bytes.data(), bytes.size(), "dense.mp"));
    });
}
BENCHMARK(BM_ReplayVerifyPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening it as the records table does (decoding, then the view) and its first frame: the
// time is the main thread's stall.
void BM_ReplayViewPeak(benchmark::State& state) {
    peakOf(state, [](std::string const& bytes) {
        Replay replay;
        String why;
        if (Replay::decode(bytes.data(), bytes.size(), replay, why) != Replay::Decoded::OK) {
            std::abort();
        }
        ReplayView view(std::move(replay));
        view.update(Replay::ticksToSeconds(4468531));
        benchmark::DoNotOptimize(&view);
    });
}
BENCHMARK(BM_ReplayViewPeak)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
