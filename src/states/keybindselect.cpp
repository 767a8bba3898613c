// KeybindSelect: rebinds the seven game actions on a private copy of the bindings.
#include "states/keybindselect.h"

#include <algorithm>
#include <utility>

#include "game.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "sound.h"

namespace {

constexpr float TIP_MAX_SCALE = 0.5f;
constexpr Vector2<float> TIP_POS{0.0f, 215.0f};
// The line that says a save failed: below the centred title, above the tip.
constexpr float NOT_SAVED_Y = 160.0f;
constexpr float NOT_SAVED_SCALE = 0.6f;
constexpr Vector2<float> TIP_SIZE{float(TOP_SCREEN.x), 25.0f};

constexpr Vector2<float> BIND_SIZE{80.0f, 25.0f};
constexpr float LABEL_SCALE = 0.4f;
constexpr float COLUMN_TOP = 15.0f;
constexpr float COLUMN_STEP = 90.0f;

// The order the player sees, column by column.
constexpr Keybinds::Action ORDER[] = {
    Keybinds::Action::LEFT,      Keybinds::Action::ROTATE_CCW, Keybinds::Action::HOLD,
    Keybinds::Action::ROTATE_CW, Keybinds::Action::HARD_DROP,  Keybinds::Action::RIGHT,
    Keybinds::Action::SOFT_DROP,
};

} // namespace

KeybindSelect::KeybindSelect()
    : title(text("keybindselect.title")), bindings(game.getKeybinds().all()),
      gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y),
      tipStrip(gui, TIP_POS, TIP_SIZE, false, GUI::getTheme().panel, GUI::getTheme().panelOutline),
      tip(text("keybindselect.tip")), notSaved(text("notsaved"), {0.0f, NOT_SAVED_Y}),
      save(gui.add<Button>(Vector2<float>{10, float(BOTTOM_SCREEN.y - 50)}, Vector2<float>{75, 40},
                           text("save"))),
      reset(gui.add<Button>(
          Vector2<float>{float((BOTTOM_SCREEN.x - 115) / 2), float(BOTTOM_SCREEN.y - 50)},
          Vector2<float>{115, 40}, text("reset"))),
      cancel(
          gui.add<Button>(Vector2<float>{float(BOTTOM_SCREEN.x - 90), float(BOTTOM_SCREEN.y - 50)},
                          Vector2<float>{80, 40}, text("cancel"))) {
    tip.scale(TIP_SIZE.x, TIP_MAX_SCALE);
    tip.align(Text::CENTER, TIP_POS, TIP_SIZE, false);
    title.align(Text::SCREEN_CENTER, false);
    notSaved.scale(float(TOP_SCREEN.x) - 20.0f, NOT_SAVED_SCALE);
    notSaved.align(Text::CENTER_H, {0.0f, 0.0f}, {float(TOP_SCREEN.x), 0.0f}, false);

    // Every action first, so that no insertion moves a value a button already points to.
    for (Keybinds::Action action : ORDER) {
        bindings.try_emplace(action, Keybinds::defaults().at(action));
    }
    binds.reserve(Keybinds::ACTION_COUNT);
    labels.reserve(Keybinds::ACTION_COUNT);
    float x = 10.0f, y = COLUMN_TOP, widest = 0.0f;
    for (Keybinds::Action action : ORDER) {
        binds.push_back(gui.add<KeybindButton>(Vector2<float>{x, y}, BIND_SIZE, action,
                                               bindings.find(action)->second));
        // Its bottom edge 3 pixels above the button, its left edge 3 pixels left of it.
        Text label(text(Keybinds::KEYBIND_TO_KEY[unsigned(action)]), {x - 3.0f, y - 3.0f},
                   {LABEL_SCALE, LABEL_SCALE});
        Vector2<float> const wh = label.getWH();
        widest = std::max(widest, wh.x);
        label.setY(y - 3.0f - wh.y);
        labels.push_back(std::move(label));

        y += wh.y + 35.0f;
        if (y + 60.0f + wh.y > float(BOTTOM_SCREEN.y)) {
            // The widest label so far also spaces the later columns.
            x += widest <= COLUMN_STEP ? COLUMN_STEP : widest + 10.0f;
            y = COLUMN_TOP;
        }
    }
}

void KeybindSelect::update(double dt) {
    gui.update(dt);
    if (save.pressed()) {
        for (KeybindButton& bind : binds) {
            bind.save();
        }
        Keybinds& live = game.getKeybinds();
        live.all() = bindings;
        // In use either way; a file not written is said here rather than passed over.
        saveFailed = !live.save();
        if (!saveFailed) {
            game.popState(false, false);
        }
        return;
    }
    if (reset.pressed()) {
        for (KeybindButton& bind : binds) {
            bind.reset();
        }
        return;
    }
    // A capture in this frame scanned input itself: a B that it bound is not also a cancel.
    bool const captured =
        std::any_of(binds.begin(), binds.end(), [](KeybindButton const& b) { return b.pressed(); });
    if (cancel.pressed() || (!captured && (hidKeysDown() & KEY_B))) {
        Sound::get().play(Sound::BACK);
        game.popState(false, false);
    }
}

void KeybindSelect::draw(bool bottom) const {
    clear(bottom);
    if (bottom) {
        for (Text const& label : labels) {
            label.draw(1.0f);
        }
        gui.draw();
        return;
    }
    tipStrip.draw();
    tip.draw(1.0f);
    title.draw(1.0f);
    if (saveFailed) {
        notSaved.draw(1.0f);
    }
}
