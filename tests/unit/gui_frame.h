// Helpers for the GUI toolkit's tests: a frame drawn by hand and its draw log read back.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/host.h"

namespace guitest {

// One frame in which only `draw` draws, on the bottom target; returns its draw log.
inline std::vector<std::string> drawFrame(std::function<void()> const& draw) {
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(Game::get().getBottom());
    draw();
    C3D_FrameEnd(0);
    return host::lastFrameLog();
}

// Latches one input scan: a touch at (x, y), or none.
inline void scanTouch(bool touched, uint16_t x = 0, uint16_t y = 0) {
    host::setNextScan(0, touched, x, y);
    hidScanInput();
}

struct Rect {
    float x, y, w, h, depth;
    uint32_t colour;
    bool operator==(Rect const&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, Rect const& r) {
    return out << "rect(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ", depth "
               << r.depth << ", 0x" << std::hex << r.colour << std::dec << ")";
}

// The "rect" lines of a draw log, in render order.
inline std::vector<Rect> rects(std::vector<std::string> const& log) {
    std::vector<Rect> out;
    for (std::string const& line : log) {
        std::istringstream in(line);
        std::string kind, target, colour;
        Rect r{};
        in >> kind >> target >> r.x >> r.y >> r.w >> r.h >> r.depth >> colour;
        if (kind == "rect") {
            r.colour = static_cast<uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
            out.push_back(r);
        }
    }
    return out;
}

// The lines of a draw log that start with the command name (e.g. "text", "image").
inline std::vector<std::string> lines(std::vector<std::string> const& log,
                                      std::string const& kind) {
    std::vector<std::string> out;
    for (std::string const& line : log) {
        if (line.rfind(kind + " ", 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

} // namespace guitest
