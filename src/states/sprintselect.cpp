// SprintSelect: choose a sprint of 20 or 40 lines, or type a count from 1 to 9999.
#include "states/sprintselect.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "game.h"
#include "platform/hid.h"
#include "platform/swkbd.h"
#include "states/sprint.h"

namespace {

// At most four digits (1 to 9999); the buffer adds the terminator.
constexpr int MAX_DIGITS = 4;

} // namespace

SprintSelect::SprintSelect()
    : title(text("sprintselect.title")), gui(320, 240),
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
        game.popState(false, false);
    }
}

void SprintSelect::askLineCount() {
    SwkbdState kb;
    swkbdInit(&kb, SWKBD_TYPE_NUMPAD, 1, MAX_DIGITS);
    swkbdSetValidation(&kb, SWKBD_NOTEMPTY_NOTBLANK, 0, 0);
    swkbdSetFeatures(&kb, SWKBD_FIXED_WIDTH);
    char text[MAX_DIGITS + 1] = {};
    // Which button closed it does not matter: an empty entry is refused below.
    swkbdInputText(&kb, text, sizeof text);

    // strtoul also takes leading blanks and a sign ("-1" would read as 65535 lines); only a
    // plain decimal number counts.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) {
        return;
    }
    errno = 0;
    char* end = nullptr;
    unsigned long parsed = std::strtoul(text, &end, 10);
    auto lines = static_cast<uint16_t>(parsed & 0xFFFF);
    if (lines == 0 || *end != '\0' || errno != 0) {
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
