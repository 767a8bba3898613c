// SprintSelect: choose a sprint of 20 or 40 lines, or type a count from 1 to 9999.
#include "states/sprintselect.h"

#include <cstdint>
#include <memory>

#include "game.h"
#include "gui/numpad.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/sprint.h"

namespace {

// At most four digits (1 to 9999); the buffer adds the terminator.
constexpr unsigned MAX_DIGITS = 4;

} // namespace

// The 20 and 40 buttons are 100 wide and centred on the quarter lines of the screen: at a width of
// 320 they start at 80 - 50 = 30 and 240 - 50 = 190.
SprintSelect::SprintSelect()
    : title(text("sprintselect.title")), gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y),
      twenty(gui.add<Button>(Vector2<float>{float(gui.getWidth() / 4 - 50), 40},
                             Vector2<float>{100, 50}, text("sprintselect.twenty"))),
      forty(gui.add<Button>(Vector2<float>{float(3 * gui.getWidth() / 4 - 50), 40},
                            Vector2<float>{100, 50}, text("sprintselect.forty"))),
      custom(gui.add<Button>(Vector2<float>{0, 110}, Vector2<float>{100, 50},
                             text("sprintselect.custom"), true)),
      back(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() - 50)}, Vector2<float>{100, 40},
                           text("back"), true)) {
    title.align(Text::SCREEN_CENTER, false);
}

// A chosen goal sets the new Sprint as the state, while going back pops to the screen below. Each
// branch returns, so one frame changes the state at most once.
void SprintSelect::update(double dt) {
    gui.update(dt);
    if (twenty.pressed()) {
        game.setState(std::make_unique<Sprint>(20), false, false);
        return;
    }
    if (forty.pressed()) {
        game.setState(std::make_unique<Sprint>(40), false, false);
        return;
    }
    if (custom.pressed()) {
        askLineCount();
        return;
    }
    if (back.pressed() || (hidKeysDown() & KEY_B)) {
        Sound::get().play(Sound::BACK);
        game.popState(false, false);
    }
}

void SprintSelect::askLineCount() {
    unsigned long parsed = 0;
    // Without a number from the keyboard this screen simply stays open.
    if (!askNumber(MAX_DIGITS, nullptr, parsed)) {
        return;
    }
    // The goal is held in 16 bits: 9999 passes the mask unchanged, while 65536 would become 0.
    auto lines = static_cast<uint16_t>(parsed & 0xFFFF);
    // A sprint of 0 lines would have nothing to clear, so the player stays here to choose again.
    if (lines == 0) {
        return;
    }
    game.setState(std::make_unique<Sprint>(lines), false, false);
}

void SprintSelect::draw(bool bottom) const {
    if (bottom) {
        clear(true);
        gui.draw();
        return;
    }
    clear(false);
    title.draw(1.0f);
}
