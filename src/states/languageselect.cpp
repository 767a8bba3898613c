// LanguageSelect: one button per language file; save reloads the texts and rebuilds the menu.
#include "states/languageselect.h"

#include <memory>

#include "config/l10n.h"
#include "game.h"
#include "gui/languagebutton.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/mainmenu.h"

namespace {

constexpr Vector2<float> BUTTON_SIZE{80.0f, 25.0f};
constexpr float ROW_STEP = 35.0f;
constexpr float COLUMN_STEP = 90.0f;
constexpr float FIRST = 10.0f;

} // namespace

LanguageSelect::LanguageSelect()
    : title(text("languageselect.select")), gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y),
      save(gui.add<Button>(Vector2<float>{10, float(BOTTOM_SCREEN.y - 50)}, Vector2<float>{75, 40},
                           text("save"))),
      cancel(
          gui.add<Button>(Vector2<float>{float(BOTTOM_SCREEN.x - 90), float(BOTTOM_SCREEN.y - 50)},
                          Vector2<float>{80, 40}, text("cancel"))),
      chosen(game.getConfig().language) {
    title.align(Text::SCREEN_CENTER, false);
    // Ascending codes, five to a column, clear of save and cancel.
    float x = FIRST, y = FIRST;
    for (String const& code : L10n::getCodes()) {
        gui.add<LanguageButton>(Vector2<float>{x, y}, BUTTON_SIZE, code, chosen);
        y += ROW_STEP;
        if (y + ROW_STEP + BUTTON_SIZE.y > float(BOTTOM_SCREEN.y)) {
            x += COLUMN_STEP;
            y = FIRST;
        }
    }
}

void LanguageSelect::update(double dt) {
    gui.update(dt);
    if (save.pressed()) {
        Config& live = game.getConfig();
        if (!(chosen == live.language)) {
            game.loadLanguage(chosen);
            live.language = chosen;
            live.save();
        }
        // Rebuilt, so that every text is looked up again in the new language.
        game.setState(std::make_unique<MainMenu>(), false, false);
        return;
    }
    if (cancel.pressed() || (hidKeysUp() & KEY_B)) {
        Sound::get().play(Sound::BACK);
        game.popState(false, false);
    }
}

void LanguageSelect::draw(bool bottom) const {
    clear(bottom);
    if (bottom) {
        gui.draw();
    } else {
        title.draw(1.0f);
    }
}
