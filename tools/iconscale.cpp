// iconscale: the desktop icon in one size, the logo magnified by whole pixels so it stays crisp.
//
// Usage: iconscale IN.png SIZE OUT.png   (SIZE a whole multiple of the logo's side)
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: iconscale IN.png SIZE OUT.png\n");
        return 2;
    }
    SDL_Surface* loaded = IMG_Load(argv[1]);
    if (loaded == nullptr) {
        std::fprintf(stderr, "iconscale: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* in = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int const size = std::atoi(argv[2]);
    if (in == nullptr || in->w != in->h || size < in->w || size % in->w != 0) {
        std::fprintf(stderr, "iconscale: %s is not square or %s is not a multiple of its side\n",
                     argv[1], argv[2]);
        return 1;
    }
    int const k = size / in->w;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y) {
        auto const* src = static_cast<Uint32 const*>(in->pixels) + (y / k) * (in->pitch / 4);
        auto* dst = static_cast<Uint32*>(out->pixels) + y * (out->pitch / 4);
        for (int x = 0; x < size; ++x) {
            dst[x] = src[x / k];
        }
    }
    bool const ok = IMG_SavePNG(out, argv[3]) == 0;
    if (!ok) {
        std::fprintf(stderr, "iconscale: cannot write %s: %s\n", argv[3], IMG_GetError());
    }
    SDL_FreeSurface(out);
    SDL_FreeSurface(in);
    return ok ? 0 : 1;
}
