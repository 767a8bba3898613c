// VisualSettings: the textures switch; L returns to the gameplay page below.
#include "states/visual.h"

#include "game.h"
#include "platform/hid.h"
#include "sound.h"

namespace {

// Keeps config.useTextures in step with a toggle that is added to the gui, while the hint and its
// panel are members drawn by hand on the top screen only. The toggle starts from the configured
// value, and each update copies its value back.
constexpr Vector2<float> HINT_POS{0.0f, 190.0f};

} // namespace

// The button is inset by 10 in a centred box 135 wide, as 10 + 115 + 10 = 135.
VisualSettings::VisualSettings()
    : BaseSettings("settings.visual.title"),
      hintPanel(gui, HINT_POS, HINT_SIZE, true, GUI::getTheme().panel,
                GUI::getTheme().panelOutline),
      hint(hintText(KEY_L, "settings.gameplay.title"), {6.0f, 0.0f}),
      useTextures(gui.add<ToggleButton>(Vector2<float>{float((gui.getWidth() - 135) / 2 + 10),
                                                       float((gui.getHeight() - 110) / 2 + 10)},
                                        Vector2<float>{115, 30},
                                        text("settings.visual.usetextures"), config.useTextures)) {
    placeHint(hint, HINT_POS);
}

void VisualSettings::update(double dt) {
    // Copied before the L check, since that branch returns early.
    config.useTextures = useTextures.getValue();
    if (hidKeysDown() & KEY_L) {
        // Back to the gameplay page, as the player left it.
        Sound::get().play(Sound::BACK);
        game.popState(false, false);
        return;
    }
    BaseSettings::update(dt);
}

void VisualSettings::draw(bool bottom) const {
    BaseSettings::draw(bottom);
    if (!bottom) {
        hintPanel.draw();
        hint.draw(1.0f);
    }
}
