// BaseSettings: what the two settings pages share — title, tip, backdrop, save and cancel,
// and the working copy of the settings that both pages edit.
#include "states/base.h"

#include <memory>

#include "game.h"
#include "gui/keybindbutton.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/mainmenu.h"
#include "util/sds.h"

namespace {

constexpr float TIP_MAX_SCALE = 0.5f;
constexpr Vector2<float> TIP_POS{0.0f, 215.0f};
constexpr Vector2<float> TIP_SIZE{float(TOP_SCREEN.x), 25.0f};
constexpr float HINT_MAX_SCALE = 0.65f;
// The line that says a save failed: below the centred title, above the tip.
constexpr float NOT_SAVED_Y = 160.0f;
constexpr float NOT_SAVED_SCALE = 0.6f;

} // namespace

BaseConfig BaseSettings::config;

BaseSettings::BaseSettings(StringView titleKey)
    : gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y), title(text(titleKey)),
      tipStrip(gui, TIP_POS, TIP_SIZE, false, GUI::getTheme().panel, GUI::getTheme().panelOutline),
      tip(text("settings.tip")), notSaved(text("notsaved"), {0.0f, NOT_SAVED_Y}),
      backdrop(
          gui.add<Panel>(Vector2<float>{10, 10},
                         Vector2<float>{float(BOTTOM_SCREEN.x - 20), float(BOTTOM_SCREEN.y - 80)},
                         true, GUI::getTheme().panel, GUI::getTheme().panelOutline)),
      save(gui.add<Button>(Vector2<float>{10, float(BOTTOM_SCREEN.y - 50)}, Vector2<float>{75, 40},
                           text("save"))),
      cancel(
          gui.add<Button>(Vector2<float>{float(BOTTOM_SCREEN.x - 90), float(BOTTOM_SCREEN.y - 50)},
                          Vector2<float>{80, 40}, text("cancel"))) {
    title.align(Text::SCREEN_CENTER, false);
    tip.scale(TIP_SIZE.x, TIP_MAX_SCALE);
    tip.align(Text::CENTER, TIP_POS, TIP_SIZE, false);
    notSaved.scale(float(TOP_SCREEN.x) - 20.0f, NOT_SAVED_SCALE);
    notSaved.align(Text::CENTER_H, {0.0f, 0.0f}, {float(TOP_SCREEN.x), 0.0f}, false);
}

String BaseSettings::hintText(uint32_t key, StringView titleKey) {
    String const title = text(titleKey);
    return String(
        sdscatfmt(sdsempty(), "%s %S", KeybindButton::KEY_TO_GLYPH.at(key).data, title.raw()));
}

void BaseSettings::placeHint(Text& hint, Vector2<float> panelPos) {
    hint.scale(HINT_SIZE.x, HINT_MAX_SCALE);
    hint.align(Text::CENTER_V, panelPos, HINT_SIZE, false);
}

void BaseSettings::discardEdits() {
    config = Game::get().getConfig();
}

// B acts on its release here, so the release of a B that closed the key binding screen
// on its press also leaves the settings.
void BaseSettings::update(double dt) {
    gui.update(dt);
    if (cancel.pressed() || (hidKeysUp() & KEY_B)) {
        Sound::get().play(Sound::BACK);
        discardEdits();
        game.setState(std::make_unique<MainMenu>(), false, false);
        return;
    }
    if (save.pressed()) {
        static_cast<BaseConfig&>(game.getConfig()) = config;
        // In use either way; a file not written is said here rather than passed over.
        saveFailed = !game.getConfig().save();
        if (!saveFailed) {
            game.setState(std::make_unique<MainMenu>(), false, false);
        }
    }
}

void BaseSettings::draw(bool bottom) const {
    clear(bottom);
    if (bottom) {
        gui.draw();
        return;
    }
    title.draw(1.0f);
    tipStrip.draw();
    tip.draw(1.0f);
    if (saveFailed) {
        notSaved.draw(1.0f);
    }
}
