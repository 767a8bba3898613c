// Whole frames: scan, update, both screens drawn and rendered onto the canvas, in every
// mode and screen a player spends time in: an endless game and a sprint on a half-filled
// board, a replay being watched, the records table standing and scrolling, and each menu.
// Heap calls per frame are counted beside each; a steady frame makes none.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alloc_count.h"
#include "bench_game.h"
#include "config/games.h"
#include "platform/hid.h"
#include "platform/testhooks.h"
#include "replay/replay.h"
#include "states/gameplay.h"
#include "states/keybindselect.h"
#include "states/languageselect.h"
#include "states/mainmenu.h"
#include "states/modeselect.h"
#include "states/paused.h"
#include "states/playing.h"
#include "states/replayview.h"
#include "states/sprint.h"
#include "states/sprintselect.h"
#include "states/sprinttimes.h"
#include "states/visual.h"

namespace {

constexpr int WARM_UP_FRAMES = 120;

// Rows 10 to 19 filled but for one hole each, so no row ever clears.
void fillHalf(Board& board) {
    board.reset();
    for (unsigned y = board.height / 2; y < board.height; ++y) {
        for (unsigned x = 0; x < board.width; ++x) {
            if (x != (y * 3) % board.width) {
                board.at(x, y) = PieceType(1 + (x + y) % 7);
            }
        }
    }
}

// Sixteen taps a second, left and right by turns, while the piece falls, a turn and a
// hard drop each second, so pieces lock and new ones come; every two
// seconds the board and the piece start over, before the stack can top out.
uint32_t playInput(long frame, Ingame& ingame, std::vector<PieceType> const& cells) {
    if (frame % 120 == 0) {
        ingame.getBoard().cells = cells;
        ingame.getPiece().reset(ingame.getPiece().type);
    }
    if (frame % 60 == 30) {
        return KEY_DUP;
    }
    if (frame % 60 == 45) {
        return KEY_B;
    }
    switch (frame % 8) {
    case 0:
        return KEY_DLEFT;
    case 4:
        return KEY_DRIGHT;
    default:
        return 0;
    }
}

// A screen to measure: set up as the active one, then the input of each frame.
struct Screen {
    std::function<void()> open;
    std::function<uint32_t(long frame)> input = [](long) { return 0u; };
};

// The warmed-up frames of a screen, timed, with their heap calls.
void runScreen(benchmark::State& state, Screen const& screen) {
    bench::game(); // the device comes before the first screen
    screen.open();
    long frame = 0;
    for (; frame < WARM_UP_FRAMES; ++frame) {
        bench::frame(screen.input(frame));
    }
    bench::AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        bench::frame(screen.input(frame++));
    }
}

// A game on the half-filled board, played by playInput.
template <class Mode>
Screen play(std::unique_ptr<Mode> (*make)()) {
    auto cells = std::make_shared<std::vector<PieceType>>();
    auto ingame = std::make_shared<Ingame*>(nullptr);
    return Screen{[=] {
                      std::unique_ptr<Mode> mode = make();
                      *ingame = mode.get();
                      bench::game().setState(std::move(mode), false, false);
                      fillHalf((*ingame)->getBoard());
                      *cells = (*ingame)->getBoard().cells;
                  },
                  [=](long frame) { return playInput(frame, **ingame, *cells); }};
}

// A hundred records in the store, as the table shows them.
void hundredRecords() {
    std::vector<SavedGame> records;
    for (int i = 0; i < 100; ++i) {
        records.push_back(
            SavedGame{20.0 + i * 0.37, 2.0, 1700000000 + i, uint16_t(i % 3 ? 40 : 20)});
    }
    bench::game().getGames().replace(std::move(records));
}

template <class S>
Screen menu() {
    return Screen{[] { bench::game().setState(std::make_unique<S>(), false, false); }};
}

void registerScreens() {
    struct Named {
        char const* name;
        Screen screen;
    };
    std::vector<Named> screens = {
        {"endless", play<Playing>([] { return std::make_unique<Playing>(); })},
        {"sprint", play<Sprint>([] { return std::make_unique<Sprint>(40); })},
        {"replay", Screen{[] {
             // The longest replay at hand, so the benchmark's frames stay inside it.
             std::string const& bytes = bench::replayOf(1000);
             Replay replay;
             String why;
             Replay::decode(bytes.data(), bytes.size(), replay, why);
             bench::game().setState(std::make_unique<ReplayView>(std::move(replay)), false, false);
         }}},
        {"records_table", Screen{[] {
             hundredRecords();
             bench::game().setState(std::make_unique<SprintTimes>(), false, false);
         }}},
        {"records_scrolling",
         Screen{[] {
                    hundredRecords();
                    bench::game().setState(std::make_unique<SprintTimes>(), false, false);
                },
                // A press every other frame: the selection, and every third press the rows.
                [](long frame) { return frame % 2 == 0 ? uint32_t(KEY_DDOWN) : 0u; }}},
        {"main_menu", menu<MainMenu>()},
        {"mode_select", menu<ModeSelect>()},
        {"sprint_select", menu<SprintSelect>()},
        {"gameplay_settings", menu<GameplaySettings>()},
        {"visual_settings", menu<VisualSettings>()},
        {"languages", menu<LanguageSelect>()},
        {"keybinds", menu<KeybindSelect>()},
        {"paused", Screen{[] {
             auto playing = std::make_unique<Playing>();
             Ingame* below = playing.get();
             bench::game().setState(std::move(playing), false, false);
             bench::game().pushState(std::make_unique<Paused>(below), false, false);
         }}},
    };
    for (Named& n : screens) {
        benchmark::RegisterBenchmark(
            (std::string("BM_Frame/") + n.name).c_str(),
            [screen = std::move(n.screen)](benchmark::State& state) { runScreen(state, screen); })
            ->Unit(benchmark::kMicrosecond);
    }
}

// The game's own update in play, without drawing: what a frame costs before the canvas.
void BM_IngameUpdate(benchmark::State& state) {
    bench::game();
    Screen const endless = play<Playing>([] { return std::make_unique<Playing>(); });
    endless.open();
    Ingame& ingame = *static_cast<Ingame*>(bench::game().activeState());
    long frame = 0;
    for (; frame < WARM_UP_FRAMES; ++frame) {
        bench::frame(endless.input(frame));
    }
    bench::AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        host::setNextScan(endless.input(frame++));
        hidScanInput();
        ingame.update(1.0 / 60.0);
    }
}
BENCHMARK(BM_IngameUpdate)->Unit(benchmark::kMicrosecond);

int const registered = (registerScreens(), 0);

} // namespace
