// ModeSelect: choose the endless game or a sprint.
#include "states/modeselect.h"

#include <memory>

#include "game.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/playing.h"
#include "states/sprintselect.h"

// Offers the endless game and the sprint as two buttons on the bottom screen, under a top screen
// that shows just the title. Each frame update() feeds the buttons first and then acts on at most
// one choice. The endless game is set as the new state, while the sprint choice is pushed above
// this screen, so popping it leads back here.
ModeSelect::ModeSelect()
    : title(text("modeselect.title")), gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y),
      normal(gui.add<Button>(Vector2<float>{float(gui.getWidth() / 4 - 50), 0},
                             Vector2<float>{100, 50}, text("modeselect.normal"), false, true)),
      sprint(gui.add<Button>(Vector2<float>{float(3 * gui.getWidth() / 4 - 50), 0},
                             Vector2<float>{100, 50}, text("modeselect.sprint"), false, true)),
      back(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() - 50)}, Vector2<float>{100, 40},
                           text("back"), true)) {
    title.align(Text::SCREEN_CENTER, false);
}

void ModeSelect::update(double dt) {
    gui.update(dt);
    if (normal.pressed()) {
        game.setState(std::make_unique<Playing>(), false, false);
        // Returning at once keeps another button or B from changing the state a second time in the
        // same frame.
        return;
    }
    if (sprint.pressed()) {
        game.pushState(std::make_unique<SprintSelect>(), false, false);
        return;
    }
    if (back.pressed() || (hidKeysDown() & KEY_B)) {
        Sound::get().play(Sound::BACK);
        game.popState(false, false);
    }
}

void ModeSelect::draw(bool bottom) const {
    if (bottom) {
        clear(true);
        gui.draw();
        return;
    }
    clear(false);
    title.draw(1.0f);
}
