// GameplaySettings: DAS, ARR and the drop timer, and the way to the key bindings.
#include "states/gameplay.h"

#include <memory>

#include "game.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/keybindselect.h"
#include "states/visual.h"

namespace {

constexpr float LABEL_SCALE = 0.5f;
constexpr Vector2<float> HINT_POS{300.0f, 190.0f};

} // namespace

GameplaySettings::GameplaySettings()
    : BaseSettings("settings.gameplay.title"),
      dasLabel(text("settings.gameplay.das"), {15.0f, 15.0f}, {LABEL_SCALE, LABEL_SCALE}),
      arrLabel(text("settings.gameplay.arr"), {15.0f, 65.0f}, {LABEL_SCALE, LABEL_SCALE}),
      dropTimerLabel(text("settings.gameplay.droptimer"), {15.0f, 115.0f},
                     {LABEL_SCALE, LABEL_SCALE}),
      hintPanel(gui, HINT_POS, HINT_SIZE, true, GUI::getTheme().panel,
                GUI::getTheme().panelOutline),
      hint(hintText(KEY_R, "settings.visual.title"), {305.0f, 0.0f}),
      das(gui.add<MsField>(Vector2<float>{15, 35}, Vector2<float>{float(gui.getWidth() - 165), 25},
                           String("ms"))),
      arr(gui.add<MsField>(Vector2<float>{15, 85}, Vector2<float>{float(gui.getWidth() - 30), 25},
                           String("ms"))),
      dropTimer(gui.add<MsField>(Vector2<float>{15, 135},
                                 Vector2<float>{float(gui.getWidth() - 30), 25}, String("ms"))),
      keybinds(gui.add<Button>(Vector2<float>{float(gui.getWidth() - 135), 35},
                               Vector2<float>{115, 30}, text("settings.gameplay.keybinds"))) {
    placeHint(hint, HINT_POS);
    // Entered from the main menu only: start from the live settings, so that what the
    // language screen saved meanwhile is not written back by this page's save.
    discardEdits();
    Config const& live = game.getConfig();
    das.setValue(live.das);
    arr.setValue(live.arr);
    dropTimer.setValue(live.dropTimer);
}

void GameplaySettings::update(double dt) {
    config.das = das.getValue();
    config.arr = arr.getValue();
    config.dropTimer = dropTimer.getValue();
    // The button's flag is the one the previous frame's GUI update left.
    if (keybinds.pressed()) {
        game.pushState(std::make_unique<KeybindSelect>(), false, false);
    } else if (hidKeysDown() & KEY_R) {
        Sound::get().play(Sound::TAP);
        game.pushState(std::make_unique<VisualSettings>(), false, false);
    }
    BaseSettings::update(dt);
}

void GameplaySettings::draw(bool bottom) const {
    BaseSettings::draw(bottom);
    if (bottom) {
        dasLabel.draw(1.0f);
        arrLabel.draw(1.0f);
        dropTimerLabel.draw(1.0f);
        return;
    }
    hintPanel.draw();
    hint.draw(1.0f);
}
