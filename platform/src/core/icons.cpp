// Button icons for the private-use glyphs the console's font has and desktop fonts lack.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/prompts.h"

namespace platform {

namespace {

// Draws one button glyph as a square white surface whose alpha channel holds the picture.
// renderIcon picks a shape function from the code point and the prompt set in use, samples it into
// a buffer of coverage values, lets cutCaption carve the label out of that buffer, and only then
// converts the coverage to pixels. The prompt set and keycaps are read afresh on every call, so
// the same code point can give a different icon after either changes.
constexpr int N = SystemFont::ICON_SIZE;
constexpr int SUB = 4; // samples per axis per pixel

using Shape = std::function<float(float x, float y)>; // coverage 0..1 at a point

// Compares squared distances and answers only 0 or 1; soft edges come from the averaging of
// samples in renderIcon.
float circle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r ? 1.0f : 0.0f;
}

// qx and qy say how far the point lies beyond the inner rectangle, and are 0 between its sides, so
// the radius only bites in the corners. With x0 = y0 = 2 and r = 5, the point (3, 3) gives 4 and
// 4, and 32 > 25 puts it outside; at x = 3 halfway down the side qy is 0, and 16 <= 25 keeps it
// inside.
float roundedRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    float qx = std::max({x0 + r - x, 0.0f, x - (x1 - r)});
    float qy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
    if (x < x0 || x > x1 || y < y0 || y > y1) {
        return 0;
    }
    return qx * qx + qy * qy <= r * r ? 1.0f : 0.0f;
}

// Null means that the handheld's icon has no letter to cut, as for the D-pad and touch glyphs.
char const* captionOf(u32 cp) {
    switch (cp) {
    case 0xE000:
        return "A";
    case 0xE001:
        return "B";
    case 0xE002:
        return "X";
    case 0xE003:
        return "Y";
    case 0xE004:
        return "L";
    case 0xE005:
        return "R";
    case 0xE054:
        return "ZL";
    case 0xE055:
        return "ZR";
    default:
        return nullptr;
    }
}

// A controller's caption for the handheld's shoulder and trigger glyphs.
char const* padCaptionOf(u32 cp) {
    switch (cp) {
    case 0xE004:
        return "L";
    case 0xE005:
        return "R";
    case 0xE054:
        return "LT";
    case 0xE055:
        return "RT";
    default:
        return nullptr;
    }
}

// Where a face button sits on a controller, as the window maps them by position: A right,
// B bottom, X top, Y left; -1 for other glyphs.
int facePosition(u32 cp) {
    switch (cp) {
    case 0xE000:
        return 0; // right
    case 0xE001:
        return 1; // bottom
    case 0xE002:
        return 2; // top
    case 0xE003:
        return 3; // left
    default:
        return -1;
    }
}

// Cuts the caption out of the coverage, centred; one wider than `room` is narrowed to it.
void cutCaption(std::vector<float>& alpha, char const* caption, FontFace* label, int room) {
    if (caption == nullptr || label == nullptr) {
        return;
    }
    SDL_Surface* t = renderLine(*label, caption);
    if (t == nullptr) {
        return;
    }
    SDL_LockSurface(t);
    int const w = std::min(t->w, room);
    int const ox = (N - w) / 2, oy = (N - t->h) / 2;
    for (int y = 0; y < t->h; ++y) {
        auto const* row =
            reinterpret_cast<u32 const*>(static_cast<u8 const*>(t->pixels) + size_t(y) * t->pitch);
        for (int x = 0; x < w; ++x) {
            int tx = ox + x, ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= N || ty >= N) {
                continue;
            }
            float la = 0;
            if (w == t->w) {
                la = float(row[x] >> 24) / 255.0f;
            } else {
                // The source columns this narrowed column covers, averaged.
                int const from = x * t->w / w, to = std::max(from + 1, (x + 1) * t->w / w);
                for (int u = from; u < to; ++u) {
                    la += float(row[u] >> 24) / 255.0f;
                }
                la /= float(to - from);
            }
            alpha[size_t(ty) * N + tx] *= 1 - la;
        }
    }
    SDL_UnlockSurface(t);
    SDL_FreeSurface(t);
}

} // namespace

SDL_Surface* renderIcon(u32 cp, FontFace* label) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, N, N, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) {
        return nullptr;
    }
    float const c = N * 0.5f;
    Shape shape;
    Shape cut; // taken out of the shape, so the background shows through
    PromptSet const set = promptSet();
    std::string const& cap = keycap(cp);
    char const* caption = captionOf(cp);
    int room = N;
    if (set == PromptSet::Keyboard && !cap.empty()) {
        // A keycap with its key's name.
        shape = [=](float x, float y) { return roundedRect(x, y, 0.5f, 1, N - 0.5f, N - 1, 4); };
        caption = cap.c_str();
        room = N - 4;
    } else if (set == PromptSet::Controller && facePosition(cp) >= 0) {
        // The four face buttons, the one meant solid.
        int const at = facePosition(cp);
        shape = [=](float x, float y) {
            constexpr float R = 5.0f, OFF = 7.0f;
            float const px[] = {c + OFF, c, c, c - OFF}, py[] = {c, c + OFF, c - OFF, c};
            float out = 0;
            for (int i = 0; i < 4; ++i) {
                if (circle(x, y, px[i], py[i], i == at ? R : R - 1.5f) > 0) {
                    out = i == at ? 1.0f : 0.4f;
                }
            }
            return out;
        };
        caption = nullptr;
    } else if (set == PromptSet::Controller && padCaptionOf(cp) != nullptr) {
        shape = [=](float x, float y) { return roundedRect(x, y, 0.5f, 3, N - 0.5f, N - 3, 6); };
        caption = padCaptionOf(cp);
        room = N - 2;
    } else if (cp >= 0xE000 && cp <= 0xE003) {
        shape = [=](float x, float y) { return circle(x, y, c, c, c - 0.5f); };
    } else if (cp == 0xE004 || cp == 0xE005 || cp == 0xE054 || cp == 0xE055) {
        shape = [=](float x, float y) { return roundedRect(x, y, 0.5f, 3, N - 0.5f, N - 3, 6); };
    } else if (cp >= 0xE079 && cp <= 0xE07C) {
        // A D-pad: the pressed arm solid, the rest faint.
        int const dir = int(cp - 0xE079);
        shape = [=](float x, float y) {
            float w = N / 3.0f;
            bool vertical = x >= w && x <= 2 * w;
            bool horizontal = y >= w && y <= 2 * w;
            if (!vertical && !horizontal) {
                return 0.0f;
            }
            bool pressed = (dir == 0 && y < w) || (dir == 1 && y > 2 * w) || (dir == 2 && x < w) ||
                           (dir == 3 && x > 2 * w);
            return pressed ? 1.0f : 0.45f;
        };
    } else if (cp == 0xE01D) {
        // Touch: a screen with a tap mark.
        shape = [=](float x, float y) { return roundedRect(x, y, 1, 3, N - 1, N - 3, 3); };
        cut = [=](float x, float y) { return circle(x, y, c, c, 4.5f); };
    } else {
        shape = [=](float x, float y) { return roundedRect(x, y, 2, 2, N - 2, N - 2, 5); };
    }

    std::vector<float> alpha(size_t(N) * N);
    for (int py = 0; py < N; ++py) {
        for (int px = 0; px < N; ++px) {
            float sum = 0;
            for (int sy = 0; sy < SUB; ++sy) {
                for (int sx = 0; sx < SUB; ++sx) {
                    float x = px + (sx + 0.5f) / SUB, y = py + (sy + 0.5f) / SUB;
                    float a = shape(x, y);
                    if (cut) {
                        a *= 1 - cut(x, y);
                    }
                    sum += a;
                }
            }
            alpha[size_t(py) * N + px] = sum / (SUB * SUB);
        }
    }

    cutCaption(alpha, caption, label, room);

    SDL_LockSurface(s);
    for (int y = 0; y < N; ++y) {
        auto* row = reinterpret_cast<u32*>(static_cast<u8*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < N; ++x) {
            u32 a = u32(std::lround(alpha[size_t(y) * N + x] * 255.0f));
            row[x] = (a << 24) | 0x00FFFFFFu;
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

} // namespace platform
