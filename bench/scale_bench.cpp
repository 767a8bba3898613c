// Scaling a whole frame into the window's pixels, as a redraw of everything does: each
// layout on a 1366 x 768 screen, at whole scales and between them.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "window/arrangement.h"
#include "window/scaler.h"

namespace {

using platform::Layout;

struct Case {
    Layout layout;
    int outW, outH;
    double scale; // 0: the largest that fits
};

// 600 x 720 is 1.5 times the 400 x 480 of the first row, a size between the whole scales 1 and 2.
const Case CASES[] = {
    {Layout::Stacked, 400, 480, 1},         {Layout::Stacked, 800, 960, 2},
    {Layout::Stacked, 600, 720, 0},         {Layout::Stacked, 1366, 768, 0},
    {Layout::PlayfieldFirst, 1366, 768, 0},
};

// The benchmark's argument picks the row of CASES. Layout, source pixels and surface are prepared
// before the timed loop, so only outputRect and draw are measured.
void scaleWholeFrame(benchmark::State& state) {
    Case const& c = CASES[state.range(0)];
    platform::Arrangement const a = c.scale > 0
                                        ? platform::arrange(c.layout, c.scale, c.outW, c.outH)
                                        : platform::arrangeToFit(c.layout, c.outW, c.outH);
    std::vector<platform::Scaler> scalers(size_t(a.count));
    for (int i = 0; i < a.count; ++i) {
        scalers[size_t(i)].setView(a.views[size_t(i)]);
    }
    std::vector<u8> rgba(size_t(platform::CANVAS_W) * platform::CANVAS_H * 4);
    // The fixed seed gives every case and every run the same noise, which keeps timings
    // comparable.
    std::mt19937 random(7);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = i % 4 == 3 ? 255 : u8(random()); // opaque, as the game's frames are
    }
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, c.outW, c.outH, 32, SDL_PIXELFORMAT_ARGB8888);
    // Counts output pixels, not canvas pixels, so the reported rate can be compared between window
    // sizes.
    long pixels = 0;
    for (auto _ : state) {
        for (platform::Scaler const& s : scalers) {
            SDL_Rect r;
            if (s.outputRect(0, 0, platform::CANVAS_W, platform::CANVAS_H, r)) {
                s.draw(rgba.data(), r, out);
                pixels += long(r.w) * r.h;
            }
        }
        benchmark::DoNotOptimize(out->pixels);
    }
    state.SetItemsProcessed(pixels);
    // Uses a.scale because c.scale is 0 in the rows that fit the window.
    state.SetLabel(std::string(platform::layoutName(c.layout)) + " " + std::to_string(c.outW) +
                   "x" + std::to_string(c.outH) + " scale " + std::to_string(a.scale));
    SDL_FreeSurface(out);
}
// Both ends are included: 0 to 4 covers the five rows, so a new row needs a higher end.
BENCHMARK(scaleWholeFrame)->DenseRange(0, 4);

} // namespace
