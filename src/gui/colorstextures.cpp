// Textures: the block sprite sheet, the flat block colours and the shared block drawing rule.
#include "gui/colorstextures.h"

#include "game.h"
#include "util/log.h"

namespace {

constexpr char const* SHEET_PATH = "romfs:/gfx/sprites.t3x";
constexpr unsigned TYPES = 7;
// Sheet image of each piece type, in PieceType order I, O, L, J, S, T, Z.
constexpr unsigned SHEET_INDEX[TYPES] = {1, 6, 3, 0, 2, 4, 5};
// Bytes run alpha, blue, green, red from the top: 0xFFDEAF41 is opaque, with blue 0xDE, green 0xAF
// and red 0x41.
constexpr uint32_t SOLID[TYPES] = {0xFFDEAF41, 0xFF3ED3F7, 0xFF3595EF, 0xFFBF8319,
                                   0xFF5CC666, 0xFFAC51B4, 0xFF4D62EF};
constexpr uint32_t GHOST_ALPHA = 0x64000000;
constexpr float BLOCK_DEPTH = 0.5f;

} // namespace

C2D_ImageTint Textures::GHOST{};

Textures::Textures() {
    sheet = C2D_SpriteSheetLoad(SHEET_PATH);
    for (unsigned type = 0; type < TYPES; type++) {
        images[type] = C2D_SpriteSheetGetImage(sheet, SHEET_INDEX[type]);
    }
    // With a blend of 0 the tint's black is not mixed in, so a ghost keeps the image's own colours
    // and takes only the alpha.
    C2D_PlainImageTint(&GHOST, GHOST_ALPHA, 0.0f);
    // Must follow the loop, since complete() inspects the images it stored.
    usable = complete();
    // Blocks fall back to the flat colours; say so once.
    if (!sheet) {
        LOG(ERROR, "Failed to load %s, drawing blocks in flat colours", SHEET_PATH);
    } else if (!usable) {
        LOG(ERROR, "%s holds %u images, %u needed; drawing blocks in flat colours", SHEET_PATH,
            static_cast<unsigned>(C2D_SpriteSheetCount(sheet)), TYPES);
    }
}

Textures::~Textures() {
    C2D_SpriteSheetFree(sheet);
}

Textures& Textures::instance() {
    static SingleOf<Textures> single;
    return single.get();
}

C2D_Image Textures::get(unsigned type) {
    Textures& textures = instance();
    return type < TYPES ? textures.images[type] : C2D_Image{};
}

bool Textures::loaded() {
    return instance().usable;
}

// One absent image rejects the whole sheet, so textured and flat blocks are never mixed on a
// board.
bool Textures::complete() const {
    if (!sheet) {
        return false;
    }
    for (C2D_Image const& image : images) {
        if (!image.sheet) {
            return false;
        }
    }
    return true;
}

// The colour table is a static of its own, built on the first call, so asking for a colour does
// not load the sheet.
uint32_t Textures::getColor(unsigned type, bool ghost) {
    static DefaultColors const defaultColors;
    return defaultColors.get(type, ghost);
}

void Textures::drawBlock(Vector2<float> pos, unsigned cellSize, unsigned type, bool ghost) {
    if (type >= TYPES) {
        return;
    }
    // Read for every block, so a changed setting shows at once.
    if (Game::get().getConfig().useTextures && loaded()) {
        C2D_Image const image = get(type);
        C2D_DrawParams params{};
        // The image is drawn at its own size; cellSize affects only the flat cell below.
        params.pos = {pos.x, pos.y, static_cast<float>(image.width),
                      static_cast<float>(image.height)};
        params.depth = BLOCK_DEPTH;
        // GHOST is already filled in here, because loaded() above created the shared object.
        C2D_DrawImage(image, &params, ghost ? &GHOST : nullptr);
        return;
    }
    float const side = static_cast<float>(cellSize);
    C2D_DrawRectSolid(pos.x, pos.y, BLOCK_DEPTH, side, side, getColor(type, ghost));
}

Textures::DefaultColors::DefaultColors() {
    for (unsigned type = 0; type < TYPES; type++) {
        colors[type] = SOLID[type];
        // Swaps the opaque alpha for the ghost one: type 0 turns 0xFFDEAF41 into 0x64DEAF41,
        // stored at index 7.
        colors[TYPES + type] = (SOLID[type] & 0x00FFFFFF) | GHOST_ALPHA;
    }
}

uint32_t Textures::DefaultColors::get(unsigned type, bool ghost) const {
    // A ghost of type 5 reads entry 7 + 5 = 12; a type past 6 gives 0, which is fully transparent.
    return type < TYPES ? colors[(ghost ? TYPES : 0) + type] : 0;
}
