// assetgen: draws the game's pixel art in code and writes it as the PNG sources of the sheets.
//
// Usage: assetgen DIR   (writes DIR/sprites/*.png and DIR/images/*.png)
// The numeric prefix of each file name is its index in the packed sheet. The art is meant
// for a dark navy background (RGB 20, 21, 31); the blocks are also drawn at alpha 100 as
// the ghost piece, so their shading stays in the mid tones rather than near black.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Colours and the canvas

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b), 255};
}

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Moves a colour towards another by t (0 keeps a, 1 gives b); alpha included.
Rgba mix(Rgba a, Rgba b, double t) {
    return {channel(a.r + (b.r - a.r) * t), channel(a.g + (b.g - a.g) * t),
            channel(a.b + (b.b - a.b) * t), channel(a.a + (b.a - a.a) * t)};
}

Rgba lighten(Rgba c, double t) {
    return mix(c, rgb(255, 255, 255), t);
}

// Darkening goes towards a deep blue rather than black, so shadows sit with the
// navy background instead of looking like holes.
Rgba darken(Rgba c, double t) {
    Rgba shade = mix(c, rgb(16, 14, 40), t);
    shade.a = c.a;
    return shade;
}

class Canvas {
public:
    Canvas(int width, int height) : w(width), h(height), pixels(width * height) {}

    Rgba get(int x, int y) const { return pixels[y * w + x]; }

    void set(int x, int y, Rgba c) {
        if (x >= 0 && y >= 0 && x < w && y < h) {
            pixels[y * w + x] = c;
        }
    }

    // Source-over blending of c scaled by coverage (0..1), straight alpha.
    void blend(int x, int y, Rgba c, double coverage) {
        if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0.0) {
            return;
        }
        const Rgba dst = get(x, y);
        double const sa = c.a / 255.0 * std::min(coverage, 1.0);
        double const da = dst.a / 255.0;
        double const oa = sa + da * (1.0 - sa);
        if (oa <= 0.0) {
            set(x, y, {});
            return;
        }
        auto ch = [&](std::uint8_t s, std::uint8_t d) {
            return channel((s * sa + d * da * (1.0 - sa)) / oa);
        };
        set(x, y, {ch(c.r, dst.r), ch(c.g, dst.g), ch(c.b, dst.b), channel(oa * 255.0)});
    }

    void fill(int x0, int y0, int fw, int fh, Rgba c) {
        for (int y = y0; y < y0 + fh; ++y) {
            for (int x = x0; x < x0 + fw; ++x) {
                set(x, y, c);
            }
        }
    }

    // Fills the area where inside(x, y) holds (continuous pixel coordinates, pixel
    // centres at +0.5). Edges are anti-aliased by 4x4 supersampling, or, when crisp,
    // a pixel is either filled (at least half covered) or left alone.
    void fillShape(Rgba c, std::function<bool(double, double)> const& inside, bool crisp = false) {
        constexpr int N = 4;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int hits = 0;
                for (int sy = 0; sy < N; ++sy) {
                    for (int sx = 0; sx < N; ++sx) {
                        hits += inside(x + (sx + 0.5) / N, y + (sy + 0.5) / N) ? 1 : 0;
                    }
                }
                double const coverage = hits / double(N * N);
                blend(x, y, c, crisp ? (coverage >= 0.5 ? 1.0 : 0.0) : coverage);
            }
        }
    }

    bool save(std::filesystem::path const& path) const {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(pixels.size() * 4);
        for (Rgba const& p : pixels) {
            bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), w, h, 32, w * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        if (!surface) {
            std::fprintf(stderr, "assetgen: %s: %s\n", path.c_str(), SDL_GetError());
            return false;
        }
        bool const ok = IMG_SavePNG(surface, path.c_str()) == 0;
        if (!ok) {
            std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        }
        SDL_FreeSurface(surface);
        return ok;
    }

private:
    int w;
    int h;
    std::vector<Rgba> pixels;
};

// ---------------------------------------------------------------------------------------
// Blocks

// The piece colours, in sheet order J, I, S, L, T, Z, O.
struct BlockArt {
    char piece;
    char const* file;
    Rgba base;
};

constexpr BlockArt BLOCKS[] = {
    {'J', "00-j.png", rgb(25, 131, 191)}, {'I', "01-i.png", rgb(65, 175, 222)},
    {'S', "02-s.png", rgb(102, 198, 92)}, {'L', "03-l.png", rgb(239, 149, 53)},
    {'T', "04-t.png", rgb(180, 81, 172)}, {'Z', "05-z.png", rgb(239, 98, 77)},
    {'O', "06-o.png", rgb(247, 211, 62)},
};

// One bevelled block of size x size pixels at (x0, y0): light from the top left, a
// two-step rim, a slightly graded face and a small glint. Also used for the logo's
// smaller blocks, where the inner rim step is dropped.
void drawBlock(Canvas& canvas, int x0, int y0, int size, Rgba base) {
    int const last = size - 1;
    bool const twoStep = size >= 9;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba c;
            if (y == 0 && x < last) {
                c = lighten(base, 0.55);
            } else if (x == 0 && y < last) {
                c = lighten(base, 0.32);
            } else if (x == last && y == 0) {
                c = lighten(base, 0.12);
            } else if (x == 0 && y == last) {
                c = darken(base, 0.28);
            } else if (y == last) {
                c = darken(base, 0.52);
            } else if (x == last) {
                c = darken(base, 0.40);
            } else if (twoStep && y == 1) {
                c = lighten(base, 0.20);
            } else if (twoStep && x == 1) {
                c = lighten(base, 0.12);
            } else if (twoStep && y == last - 1) {
                c = darken(base, 0.22);
            } else if (twoStep && x == last - 1) {
                c = darken(base, 0.14);
            } else {
                // Face: a gentle top-to-bottom fall-off.
                int const inset = twoStep ? 2 : 1;
                double const t = double(y - inset) / std::max(1, last - 2 * inset);
                c = t < 0.5 ? lighten(base, 0.08 * (1.0 - 2.0 * t))
                            : darken(base, 0.10 * (2.0 * t - 1.0));
            }
            canvas.set(x0 + x, y0 + y, c);
        }
    }
    int const g = twoStep ? 2 : 1;
    canvas.set(x0 + g, y0 + g, lighten(base, 0.85));
    if (twoStep) {
        canvas.set(x0 + g + 1, y0 + g, lighten(base, 0.50));
        canvas.set(x0 + g, y0 + g + 1, lighten(base, 0.45));
    }
}

bool writeBlocks(std::filesystem::path const& dir) {
    bool ok = true;
    for (BlockArt const& block : BLOCKS) {
        Canvas canvas(11, 11);
        drawBlock(canvas, 0, 0, 11, block.base);
        ok = canvas.save(dir / block.file) && ok;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Logo

Rgba pieceColor(char piece) {
    for (BlockArt const& block : BLOCKS) {
        if (block.piece == piece) {
            return block.base;
        }
    }
    return {};
}

// A small well: a stack of the six other pieces with an open column on the right,
// and the I piece coming down into it.
Canvas drawLogo() {
    constexpr int CELL = 6;
    constexpr int WALL = 3;
    constexpr int COLS = 7;
    constexpr int ROWS = 7;
    constexpr int TOP = 3; // first pixel row of the well's cells
    // The stack, one letter per cell; each piece appears once.
    constexpr char const* STACK[ROWS] = {
        ".......", ".......", "....S..", ".TTTSS.", "OOTZZS.", "OOLJZZ.", "LLLJJJ.",
    };
    Canvas logo(48, 48);

    // The well: a dark inside with a faint grid, framed by bevelled steel walls.
    const Rgba inside = rgb(30, 32, 48);
    const Rgba gridDot = rgb(44, 47, 68);
    logo.fill(WALL, TOP, COLS * CELL, ROWS * CELL, inside);
    for (int r = 1; r < ROWS; ++r) {
        for (int c = 1; c < COLS; ++c) {
            logo.set(WALL + c * CELL - 1, TOP + r * CELL - 1, gridDot);
        }
    }
    const Rgba steel = rgb(112, 122, 160);
    int const floorY = TOP + ROWS * CELL;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            bool const leftWall = x < WALL && y >= TOP - 1;
            bool const rightWall = x >= 48 - WALL && y >= TOP - 1;
            bool const floor = y >= floorY;
            if (!leftWall && !rightWall && !floor) {
                continue;
            }
            // Light from the top left: lit faces on the top and left of each part.
            int const inX = leftWall ? x : rightWall ? x - (48 - WALL) : -1;
            Rgba c = steel;
            if (y == TOP - 1 || (floor && y == floorY && !leftWall && !rightWall)) {
                c = lighten(steel, 0.45);
            } else if (inX == 0) {
                c = lighten(steel, 0.25);
            } else if (inX == WALL - 1 || y == 47) {
                c = darken(steel, 0.35);
            }
            logo.set(x, y, c);
        }
    }
    // Round off the wall tops and the bottom corners.
    for (int x : {0, 47}) {
        logo.set(x, TOP - 1, {});
        logo.set(x, 47, {});
    }

    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            if (STACK[r][c] != '.') {
                drawBlock(logo, WALL + c * CELL, TOP + r * CELL, CELL, pieceColor(STACK[r][c]));
            }
        }
    }

    // The falling I, with speed streaks above it.
    constexpr int I_COL = 6;
    constexpr int I_Y = TOP + 3;
    int const ix = WALL + I_COL * CELL;
    for (int k = 0; k < 4; ++k) {
        drawBlock(logo, ix, I_Y + k * CELL, CELL, pieceColor('I'));
    }
    Rgba streak = lighten(pieceColor('I'), 0.3);
    for (int y = TOP; y < I_Y; ++y) {
        streak.a = static_cast<std::uint8_t>(70 + 60 * (y - TOP));
        logo.set(ix + 1, y, streak);
        logo.set(ix + 4, y, streak);
    }
    return logo;
}

// ---------------------------------------------------------------------------------------
// Flags

constexpr int FLAG_W = 16;
constexpr int FLAG_H = 11;

constexpr Rgba WHITE = rgb(245, 245, 245);

Canvas bands(std::initializer_list<std::pair<int, Rgba>> rows) {
    Canvas flag(FLAG_W, FLAG_H);
    int y = 0;
    for (auto const& [height, colour] : rows) {
        flag.fill(0, y, FLAG_W, height, colour);
        y += height;
    }
    return flag;
}

Canvas columns(std::initializer_list<std::pair<int, Rgba>> cols) {
    Canvas flag(FLAG_W, FLAG_H);
    int x = 0;
    for (auto const& [width, colour] : cols) {
        flag.fill(x, 0, width, FLAG_H, colour);
        x += width;
    }
    return flag;
}

// A Nordic cross: field, then a vertical bar at cx and a horizontal bar at cy, each
// `width` pixels, optionally with an inner cross of a second colour.
Canvas nordic(Rgba field, Rgba cross, int cx, int cy, int width, Rgba inner, int innerWidth) {
    Canvas flag(FLAG_W, FLAG_H);
    flag.fill(0, 0, FLAG_W, FLAG_H, field);
    flag.fill(cx, 0, width, FLAG_H, cross);
    flag.fill(0, cy, FLAG_W, width, cross);
    if (innerWidth > 0) {
        int const off = (width - innerWidth) / 2;
        flag.fill(cx + off, 0, innerWidth, FLAG_H, inner);
        flag.fill(0, cy + off, FLAG_W, innerWidth, inner);
    }
    return flag;
}

Canvas japan() {
    Canvas flag(FLAG_W, FLAG_H);
    flag.fill(0, 0, FLAG_W, FLAG_H, WHITE);
    flag.fillShape(rgb(188, 0, 45),
                   [](double x, double y) { return std::hypot(x - 8.0, y - 5.5) <= 3.2; });
    return flag;
}

Canvas brazil() {
    Canvas flag(FLAG_W, FLAG_H);
    flag.fill(0, 0, FLAG_W, FLAG_H, rgb(0, 151, 57));
    flag.fillShape(rgb(254, 221, 0), [](double x, double y) {
        return std::abs(x - 8.0) / 6.6 + std::abs(y - 5.5) / 4.4 <= 1.0;
    });
    flag.fillShape(rgb(1, 33, 105),
                   [](double x, double y) { return std::hypot(x - 8.0, y - 5.5) <= 2.5; });
    // The white band across the globe, one pixel row.
    flag.fill(6, 5, 4, 1, rgb(150, 170, 200));
    return flag;
}

Canvas usa() {
    const Rgba red = rgb(191, 34, 52);
    Canvas flag(FLAG_W, FLAG_H);
    for (int y = 0; y < FLAG_H; ++y) {
        flag.fill(0, y, FLAG_W, 1, y % 2 == 0 ? red : WHITE);
    }
    flag.fill(0, 0, 7, 6, rgb(40, 56, 120));
    // Stars as a checker of light dots inside the canton.
    for (int y = 1; y < 5; ++y) {
        for (int x = 1; x < 6; ++x) {
            if ((x + y) % 2 == 0) {
                flag.set(x, y, rgb(225, 228, 240));
            }
        }
    }
    return flag;
}

// Paints a pixel map: one string per row, '#' in `ink`, anything else left as it is.
void stamp(Canvas& canvas, int x0, int y0, std::initializer_list<char const*> rows, Rgba ink) {
    int y = y0;
    for (char const* row : rows) {
        for (int x = 0; row[x] != '\0'; ++x) {
            if (row[x] == '#') {
                canvas.set(x0 + x, y, ink);
            }
        }
        ++y;
    }
}

// The sun and its eight rays, drawn by hand: a smooth drawing turns to mush at this size.
Canvas macedonia() {
    Canvas flag(FLAG_W, FLAG_H);
    flag.fill(0, 0, FLAG_W, FLAG_H, rgb(210, 16, 52));
    stamp(flag, 0, 0,
          {
              "##....####....##",
              ".##....##....##.",
              "...##......##...",
              ".....#.##.#.....",
              "###...####...###",
              "#####.####.#####",
              "###...####...###",
              ".....#.##.#.....",
              "...##......##...",
              ".##....##....##.",
              "##....####....##",
          },
          rgb(255, 220, 30));
    return flag;
}

Canvas unknown() {
    Canvas flag(FLAG_W, FLAG_H);
    flag.fill(0, 0, FLAG_W, FLAG_H, rgb(118, 122, 136));
    stamp(flag, 6, 2, {".##.", "#..#", "...#", "..#.", ".#..", "....", ".#.."}, rgb(236, 238, 244));
    return flag;
}

// Darkens the outermost ring so the flag keeps a clean edge on the dark buttons.
void addBorder(Canvas& flag) {
    for (int y = 0; y < FLAG_H; ++y) {
        for (int x = 0; x < FLAG_W; ++x) {
            if (x == 0 || y == 0 || x == FLAG_W - 1 || y == FLAG_H - 1) {
                flag.set(x, y, mix(flag.get(x, y), rgb(8, 8, 14), 0.45));
            }
        }
    }
}

bool writeImages(std::filesystem::path const& dir) {
    bool ok = drawLogo().save(dir / "00-logo.png");

    const Rgba red = rgb(214, 38, 30);
    const std::pair<char const*, Canvas> flags[] = {
        {"01-bg_BG.png", bands({{4, WHITE}, {3, rgb(0, 150, 110)}, {4, red}})},
        {"02-pt_BR.png", brazil()},
        {"03-de_DE.png", bands({{4, rgb(24, 24, 24)}, {3, rgb(221, 0, 0)}, {4, rgb(255, 206, 0)}})},
        {"04-ja_JP.png", japan()},
        {"05-pl_PL.png", bands({{6, WHITE}, {5, rgb(220, 20, 60)}})},
        {"06-ru_RU.png", bands({{4, WHITE}, {3, rgb(0, 57, 166)}, {4, rgb(213, 43, 30)}})},
        {"07-en_US.png", usa()},
        {"08-mk_MK.png", macedonia()},
        {"09-fr_FR.png", columns({{5, rgb(0, 53, 160)}, {6, WHITE}, {5, rgb(237, 41, 57)}})},
        {"10-da_DK.png", nordic(rgb(200, 16, 46), WHITE, 5, 5, 1, WHITE, 0)},
        {"11-nb_NO.png", nordic(rgb(186, 12, 47), WHITE, 4, 4, 3, rgb(0, 32, 91), 1)},
        {"12-id_ID.png", bands({{6, rgb(206, 17, 38)}, {5, WHITE}})},
        {"13-unknown.png", unknown()},
    };
    for (auto const& [file, art] : flags) {
        Canvas flag = art;
        addBorder(flag);
        ok = flag.save(dir / file) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code error;
    for (char const* sub : {"sprites", "images"}) {
        std::filesystem::create_directories(root / sub, error);
        if (error) {
            std::fprintf(stderr, "assetgen: cannot create %s: %s\n", (root / sub).c_str(),
                         error.message().c_str());
            return 1;
        }
    }
    bool const blocks = writeBlocks(root / "sprites");
    bool const images = writeImages(root / "images");
    return blocks && images ? 0 : 1;
}
