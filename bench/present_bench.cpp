// The window's present path without a display: SDL's dummy video driver gives a window
// surface in memory, so what is measured is the canvas repainting what changed and the
// presenter scaling those boxes into the surface (at scale 1 and 2); and, for scale,
// a whole picture sent as after a resize.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "render/canvas.h"
#include "window/presenter.h"

namespace {

using platform::Box;
using platform::Canvas;
using platform::Command;
using platform::CommandKind;
using platform::TargetList;

// A bottom screen like a sprint's: cleared, a panel, a button and a clock whose text
// changes every frame.
TargetList clockScreen(long frame) {
    TargetList list{GFX_BOTTOM, {}, {}};
    Command clear;
    clear.kind = CommandKind::Clear;
    clear.color = 0xFF1F1514;
    list.commands.push_back(clear);
    list.commands.push_back(platform::rectCommand(10, 190, 100, 40, 0, 0xFF302221));
    list.commands.push_back(platform::rectCommand(20, 20, 280, 140, 0, 0x80302221));
    char text[32];
    std::snprintf(text, sizeof text, "0/40 %.2fs", double(frame) / 60.0);
    Command t;
    t.kind = CommandKind::Text;
    t.x = 10;
    t.y = 10;
    t.color = 0xFFE6E6E6;
    t.glyphBegin = 0;
    for (char const* c = text; *c != '\0'; ++c) {
        list.glyphs.push_back({u32(*c), float(c - text) * 14.0f, 0});
    }
    t.glyphCount = u32(list.glyphs.size());
    list.commands.push_back(t);
    return list;
}

struct Window {
    explicit Window(int scale) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            window = SDL_CreateWindow("bench", 0, 0, platform::CANVAS_W * scale,
                                      platform::CANVAS_H * scale, SDL_WINDOW_HIDDEN);
        }
    }
    ~Window() {
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
};

// One frame as the window draws it: the changed boxes repainted and presented.
void BM_PresentChanged(benchmark::State& state) {
    Window w(int(state.range(0)));
    if (w.window == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Canvas canvas;
    platform::Presenter presenter(w.window);
    // The lists are made beforehand: what is timed is the window's part only.
    std::vector<TargetList> frames;
    for (long f = 0; f < 600; ++f) {
        frames.push_back(clockScreen(f));
    }
    canvas.update(frames[0]);
    presenter.present(canvas, canvas.changed());
    canvas.forgetChanged();
    size_t f = 1;
    long pixels = 0;
    for (auto _ : state) {
        canvas.update(frames[f]);
        for (Box const& b : canvas.changed()) {
            pixels += long(b.x1 - b.x0) * (b.y1 - b.y0);
        }
        presenter.present(canvas, canvas.changed());
        canvas.forgetChanged();
        f = f + 1 < frames.size() ? f + 1 : 1;
    }
    state.counters["px/frame"] = double(pixels) / double(state.iterations());
}
BENCHMARK(BM_PresentChanged)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The whole canvas sent, as after the window changed size.
void BM_PresentWhole(benchmark::State& state) {
    Window w(int(state.range(0)));
    if (w.window == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Canvas canvas;
    canvas.draw(clockScreen(0));
    platform::Presenter presenter(w.window);
    for (auto _ : state) {
        presenter.invalidate();
        presenter.present(canvas, canvas.changed());
    }
}
BENCHMARK(BM_PresentWhole)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
