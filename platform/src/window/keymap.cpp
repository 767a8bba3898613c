// Keyboard and controller maps. The keyboard map here is the one --help lists.
#include "window/keymap.h"

#include <cmath>

#include "headless/script.h"
#include "host/prefs.h"
#include "platform/hid.h"

namespace platform {

namespace {

struct KeyBinding {
    SDL_Scancode key;
    u32 buttons;
};

constexpr KeyBinding KEYBOARD[] = {
    // Enter confirms in the menus (A, which also holds in play): a player's first key
    // must not leave the game, as START does on the main menu. First of A's keys, so that
    // the prompts show it.
    {SDL_SCANCODE_RETURN, KEY_A},
    {SDL_SCANCODE_KP_ENTER, KEY_A},
    {SDL_SCANCODE_UP, KEY_DUP},
    {SDL_SCANCODE_DOWN, KEY_DDOWN},
    {SDL_SCANCODE_LEFT, KEY_DLEFT},
    {SDL_SCANCODE_RIGHT, KEY_DRIGHT},
    {SDL_SCANCODE_X, KEY_B},
    {SDL_SCANCODE_Z, KEY_Y},
    {SDL_SCANCODE_C, KEY_A},
    {SDL_SCANCODE_V, KEY_X},
    {SDL_SCANCODE_SPACE, KEY_CPAD_UP},
    {SDL_SCANCODE_A, KEY_L},
    {SDL_SCANCODE_S, KEY_R},
    {SDL_SCANCODE_Q, KEY_ZL},
    {SDL_SCANCODE_W, KEY_ZR},
    // Escape pauses, resumes and leaves the main menu, as desktop games do; Backspace
    // goes back in the menus.
    {SDL_SCANCODE_ESCAPE, KEY_START},
    {SDL_SCANCODE_BACKSPACE, KEY_B},
    {SDL_SCANCODE_TAB, KEY_SELECT},
};

// host.cfg's lines for the keyboard map: "key.Space=CPAD_UP".
constexpr char const* KEY_PREFIX = "key.";

// The pointer's keys: none of them stands for a device button, so no game action loses
// its key.
constexpr SDL_Scancode POINTER_UP = SDL_SCANCODE_I, POINTER_DOWN = SDL_SCANCODE_K,
                       POINTER_LEFT = SDL_SCANCODE_J, POINTER_RIGHT = SDL_SCANCODE_L,
                       POINTER_TAP = SDL_SCANCODE_U;

// Sticks count as a direction past about a third of their travel; triggers past half.
constexpr int STICK_DEADZONE = 12000;
constexpr int TRIGGER_THRESHOLD = 16000;

u32 stick(SDL_GameController* pad, SDL_GameControllerAxis xAxis, SDL_GameControllerAxis yAxis,
          u32 right, u32 left, u32 up, u32 down) {
    int const x = SDL_GameControllerGetAxis(pad, xAxis);
    int const y = SDL_GameControllerGetAxis(pad, yAxis);
    u32 out = 0;
    if (x > STICK_DEADZONE) {
        out |= right;
    } else if (x < -STICK_DEADZONE) {
        out |= left;
    }
    if (y > STICK_DEADZONE) {
        out |= down;
    } else if (y < -STICK_DEADZONE) {
        out |= up;
    }
    return out;
}

float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    return float(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
}

} // namespace

KeyMap::KeyMap() {
    for (KeyBinding const& b : KEYBOARD) {
        map[size_t(b.key)] |= b.buttons;
    }
}

std::vector<std::string> KeyMap::configure(host::Prefs const& prefs) {
    std::vector<std::string> problems;
    for (auto const& [name, value] : prefs.entries(KEY_PREFIX)) {
        const std::string line = std::string(KEY_PREFIX) + name + "=" + value;
        const SDL_Scancode key = SDL_GetScancodeFromName(name.c_str());
        if (key == SDL_SCANCODE_UNKNOWN) {
            problems.push_back(line + ": no key is called \"" + name + "\"");
            continue;
        }
        u32 bits = 0;
        bool ok = true;
        size_t start = 0;
        while (ok && start <= value.size()) {
            size_t end = value.find_first_of(" +", start);
            end = end == std::string::npos ? value.size() : end;
            const std::string word = value.substr(start, end - start);
            if (!word.empty()) {
                const u32 b = buttonByName(word);
                ok = b != 0;
                if (!ok) {
                    problems.push_back(line + ": no button is called \"" + word + "\"");
                }
                bits |= b;
            }
            start = end + 1;
        }
        if (ok) {
            map[size_t(key)] = bits;
        }
    }
    return problems;
}

u32 KeyMap::buttons(SDL_Scancode key) const {
    return key >= 0 && size_t(key) < map.size() ? map[size_t(key)] : 0;
}

u32 KeyMap::held() const {
    int count = 0;
    Uint8 const* state = SDL_GetKeyboardState(&count);
    u32 out = 0;
    for (int k = 0; k < count && size_t(k) < map.size(); ++k) {
        if (state[k] != 0) {
            out |= map[size_t(k)];
        }
    }
    return out;
}

std::string KeyMap::keycap(u32 button) const {
    // Enter and the arrows first, then the letters and digits, then the rest.
    constexpr SDL_Scancode FIRST[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER,
                                      SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,
                                      SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT};
    SDL_Scancode found = SDL_SCANCODE_UNKNOWN;
    for (SDL_Scancode key : FIRST) {
        if (found == SDL_SCANCODE_UNKNOWN && (buttons(key) & button) != 0) {
            found = key;
        }
    }
    for (int k = SDL_SCANCODE_A; found == SDL_SCANCODE_UNKNOWN && k <= SDL_SCANCODE_0; ++k) {
        if ((buttons(SDL_Scancode(k)) & button) != 0) {
            found = SDL_Scancode(k);
        }
    }
    for (size_t k = 0; found == SDL_SCANCODE_UNKNOWN && k < map.size(); ++k) {
        if ((map[k] & button) != 0) {
            found = SDL_Scancode(k);
        }
    }
    switch (found) {
    case SDL_SCANCODE_UNKNOWN:
        return "";
    case SDL_SCANCODE_UP:
        return "\u2191";
    case SDL_SCANCODE_DOWN:
        return "\u2193";
    case SDL_SCANCODE_LEFT:
        return "\u2190";
    case SDL_SCANCODE_RIGHT:
        return "\u2192";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return "\u21B5"; // the word would not fit a glyph's box
    case SDL_SCANCODE_ESCAPE:
        return "Esc";
    default:
        return SDL_GetScancodeName(found);
    }
}

u32 controllerButtons(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_B: // right face button
        return KEY_A;
    case SDL_CONTROLLER_BUTTON_A: // bottom
        return KEY_B;
    case SDL_CONTROLLER_BUTTON_Y: // top
        return KEY_X;
    case SDL_CONTROLLER_BUTTON_X: // left
        return KEY_Y;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return KEY_L;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return KEY_R;
    case SDL_CONTROLLER_BUTTON_START:
        return KEY_START;
    case SDL_CONTROLLER_BUTTON_BACK:
        return KEY_SELECT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KEY_DUP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KEY_DDOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KEY_DLEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KEY_DRIGHT;
    default:
        return 0;
    }
}

u32 controllerHeld(SDL_GameController* pad) {
    u32 out = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        auto button = SDL_GameControllerButton(b);
        if (SDL_GameControllerGetButton(pad, button) != 0) {
            out |= controllerButtons(button);
        }
    }
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > TRIGGER_THRESHOLD) {
        out |= KEY_ZL;
    }
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > TRIGGER_THRESHOLD) {
        out |= KEY_ZR;
    }
    out |= stick(pad, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, KEY_CPAD_RIGHT,
                 KEY_CPAD_LEFT, KEY_CPAD_UP, KEY_CPAD_DOWN);
    out |= stick(pad, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, KEY_CSTICK_RIGHT,
                 KEY_CSTICK_LEFT, KEY_CSTICK_UP, KEY_CSTICK_DOWN);
    return out;
}

bool isLayoutCombination(SDL_GameController* pad, SDL_GameControllerButton pressed) {
    return pressed == SDL_CONTROLLER_BUTTON_RIGHTSTICK &&
           SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_LEFTSTICK) != 0;
}

bool isPointerTapKey(SDL_Scancode key) {
    return key == POINTER_TAP;
}

void pointerFromKeyboard(PointerDrive& drive) {
    int count = 0;
    Uint8 const* state = SDL_GetKeyboardState(&count);
    auto down = [&](SDL_Scancode k) { return k < count && state[k] != 0 ? 1 : 0; };
    drive.keyX += down(POINTER_RIGHT) - down(POINTER_LEFT);
    drive.keyY += down(POINTER_DOWN) - down(POINTER_UP);
    drive.tap = drive.tap || down(POINTER_TAP) != 0;
}

void pointerFromController(SDL_GameController* pad, PointerDrive& drive) {
    float const x = axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    float const y = axis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
    // The stick pushed furthest of all pads steers.
    if (std::hypot(x, y) > std::hypot(drive.stickX, drive.stickY)) {
        drive.stickX = x;
        drive.stickY = y;
    }
    // With the left stick's click held, the right one's is half of the layout combination.
    drive.tap =
        drive.tap || (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSTICK) != 0 &&
                      SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_LEFTSTICK) == 0);
}

} // namespace platform
