// Game: the application object and its screen stack.
#include "game.h"

#include "platform/c3d.h"
#include "platform/gfx.h"
#include "sound.h"
#include "util/log.h"

namespace {

constexpr u32 CLEAR_COLOR = 0xff000000;
constexpr char const* IMAGES_PATH = "romfs:/gfx/images.t3x";
// The logo and the thirteen flags.
constexpr unsigned IMAGES_NEEDED = 14;

} // namespace

Game& Game::get() {
    static SingleOf<Game> single;
    return single.get();
}

// config is built first (files, language, record loading), then the graphics.
Game::Game() {
    gfxInitDefault();
    C3D_Init(0x40000);
    C2D_Init(4096);
    C2D_Prepare();
    top = C2D_CreateScreenTarget(GFX_TOP, GFX_LEFT);
    bottom = C2D_CreateScreenTarget(GFX_BOTTOM, GFX_LEFT);
    images = C2D_SpriteSheetLoad(IMAGES_PATH);
    // The menu goes on without its logo and the language buttons without flags; say so.
    if (!images) {
        LOG(ERROR, "Failed to load %s, drawing the menus without pictures", IMAGES_PATH);
    } else if (C2D_SpriteSheetCount(images) < IMAGES_NEEDED) {
        LOG(ERROR, "%s holds %u images, %u needed; drawing the menus without pictures", IMAGES_PATH,
            unsigned(C2D_SpriteSheetCount(images)), IMAGES_NEEDED);
    }
    states.reserve(1);
}

Game::~Game() {
    C2D_SpriteSheetFree(images);
    C3D_RenderTargetDelete(top);
    C3D_RenderTargetDelete(bottom);
    C2D_Fini();
    C3D_Fini();
    gfxExit();
    // Bottom of the stack first.
    for (auto& state : states) {
        state.reset();
    }
    states.clear();
}

void Game::update(double dt) {
    states.back()->update(dt);
    Sound::get().flush();
}

void Game::draw() {
    C3D_RenderTarget* const targets[] = {top, bottom};
    for (bool isBottom : {false, true}) {
        C3D_RenderTarget* target = targets[isBottom];
        C2D_Flush();
        C3D_FrameDrawOn(target);
        C2D_SceneSize(target->frameBuf.width, target->frameBuf.height, target->linked);
        states.back()->draw(isBottom);
    }
}

bool Game::isPressed(unsigned long keys, Keybinds::Action action) const {
    return (config.getKeybinds().get(action) & keys) != 0;
}

void Game::loadLanguage(String code) {
    config.getL10n().loadLanguage(code);
}

void Game::clearTargets(bool clearTop, bool clearBottom) {
    if (clearTop) {
        C2D_TargetClear(top, CLEAR_COLOR);
    }
    if (clearBottom) {
        C2D_TargetClear(bottom, CLEAR_COLOR);
    }
}

void Game::pushState(std::unique_ptr<State> state, bool clearTop, bool clearBottom) {
    states.push_back(std::move(state));
    clearTargets(clearTop, clearBottom);
}

void Game::setState(std::unique_ptr<State> state, bool clearTop, bool clearBottom) {
    // Every screen goes, the calling one too (it returns at once), bottom first.
    std::vector<std::unique_ptr<State>> old = std::move(states);
    states.clear();
    for (auto& s : old) {
        s.reset();
    }
    states.push_back(std::move(state));
    clearTargets(clearTop, clearBottom);
}

void Game::popState(bool clearTop, bool clearBottom) {
    if (states.size() <= 1) {
        return;
    }
    states.pop_back();
    clearTargets(clearTop, clearBottom);
}
