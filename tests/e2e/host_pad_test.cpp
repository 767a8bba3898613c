// The game in its real window, played with a virtual controller alone: plugged in
// mid-run, its buttons and sticks as the device's, the pointer steered to the menus'
// buttons and tapped, unplugged and plugged in again.
#include "window_steps.h"

namespace {

using windowtest::Step;

class PadWindow : public windowtest::WindowRun {
protected:
    void SetUp() override { start(1366, 768); }

    // ---- the virtual controller ----
    Step plugIn() {
        return [this](long) {
            const int index =
                SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
            EXPECT_GE(index, 0) << SDL_GetError();
            pad = SDL_JoystickOpen(index);
            EXPECT_NE(pad, nullptr) << SDL_GetError();
            for (auto trigger :
                 {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
                axis(trigger, -32768);
            }
            padIndex = index;
            return true;
        };
    }
    Step unplug() {
        return [this](long) {
            SDL_JoystickClose(pad);
            pad = nullptr;
            EXPECT_EQ(SDL_JoystickDetachVirtual(padIndex), 0) << SDL_GetError();
            return true;
        };
    }
    void button(SDL_GameControllerButton b, bool down) {
        if (pad != nullptr) {
            SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
        }
    }
    void axis(SDL_GameControllerAxis a, int value) {
        if (pad != nullptr) {
            SDL_JoystickSetVirtualAxis(pad, a, Sint16(value));
        }
    }
    // Sets the pad by `set`, then at the next scan expects the game to have seen exactly
    // `expected` held, then lets go.
    Step holds(std::string name, std::function<void()> set, std::function<void()> release,
               u32 expected) {
        auto phase = std::make_shared<int>(0);
        return [=](long) {
            if (*phase == 0) {
                set();
                *phase = 1;
                return false;
            }
            if (*phase == 1) {
                EXPECT_EQ(hidKeysHeld(), expected) << name;
                release();
                *phase = 2;
                return false;
            }
            EXPECT_EQ(hidKeysHeld(), 0u) << name << " let go";
            return true;
        };
    }
    // Steers the pointer with the right stick to the widget, where the frame shown when the
    // step starts has it, then taps with a stick click.
    Step tapWithPointer(menutest::Widget widget) {
        auto phase = std::make_shared<int>(0);
        auto target = std::make_shared<testsupport::Touch>();
        return [=, this](long) {
            if (*phase == 0 && target->x == 0 && target->y == 0) {
                *target = testsupport::centre(widget.box(host::lastFrameLog()));
            }
            u16 px = 0, py = 0;
            const bool shown = host::pointerAt(px, py);
            const int dx = target->x - px, dy = target->y - py;
            if (*phase == 0) {
                if (!shown || std::abs(dx) > 2 || std::abs(dy) > 2) {
                    // Full push far away, a gentle one near: no overshoot past the button.
                    const int far = std::abs(dx) + std::abs(dy) > 20 ? 32767 : 16000;
                    axis(SDL_CONTROLLER_AXIS_RIGHTX, dx > 2 ? far : dx < -2 ? -far : 0);
                    axis(SDL_CONTROLLER_AXIS_RIGHTY, dy > 2 ? far : dy < -2 ? -far : 0);
                    return false;
                }
                axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
                axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
                button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
                *phase = 1;
                return false;
            }
            if (*phase == 1) {
                touchPosition t{};
                hidTouchRead(&t);
                EXPECT_TRUE(hidKeysHeld() & KEY_TOUCH) << "the stick click touches";
                EXPECT_EQ(t.px, px);
                EXPECT_EQ(t.py, py);
                button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, false);
                *phase = 2;
                return false;
            }
            return true;
        };
    }
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
};

using B = SDL_GameControllerButton;

TEST_F(PadWindow, AGameIsStartedFromTheMainMenuWithThePadAlone) {
    auto press = [this](B b) { return [this, b] { button(b, true); }; };
    auto lift = [this](B b) { return [this, b] { button(b, false); }; };
    // Buttons by position: the right face button is A, the bottom one B, and so on.
    struct Mapping {
        char const* name;
        B button;
        u32 expected;
    } const buttons[] = {
        {"right face", SDL_CONTROLLER_BUTTON_B, KEY_A},
        {"bottom face", SDL_CONTROLLER_BUTTON_A, KEY_B},
        {"top face", SDL_CONTROLLER_BUTTON_Y, KEY_X},
        {"left face", SDL_CONTROLLER_BUTTON_X, KEY_Y},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KEY_L},
        {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KEY_R},
        {"back", SDL_CONTROLLER_BUTTON_BACK, KEY_SELECT},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_DUP},
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_DLEFT},
    };
    // A virtual pad's triggers rest at the bottom of the raw range.
    struct Stick {
        char const* name;
        SDL_GameControllerAxis axis;
        int value, rest;
        u32 expected;
    } const sticks[] = {
        {"left stick right", SDL_CONTROLLER_AXIS_LEFTX, 30000, 0, KEY_CPAD_RIGHT},
        {"left stick up", SDL_CONTROLLER_AXIS_LEFTY, -30000, 0, KEY_CPAD_UP},
        {"left stick within the dead zone", SDL_CONTROLLER_AXIS_LEFTX, 6000, 0, 0},
        {"left trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, -32768, KEY_ZL},
        {"right trigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, -32768, KEY_ZR},
        // The right stick is the C-stick and moves the pointer too.
        {"right stick down", SDL_CONTROLLER_AXIS_RIGHTY, 30000, 0, KEY_CSTICK_DOWN},
    };

    std::vector<Step> plan = {shows("mainmenu"), wait(10), plugIn(), wait(5)};
    for (Mapping const& m : buttons) {
        plan.push_back(holds(m.name, press(m.button), lift(m.button), m.expected));
    }
    for (Stick const& s : sticks) {
        plan.push_back(holds(
            s.name, [this, s] { axis(s.axis, s.value); }, [this, s] { axis(s.axis, s.rest); },
            s.expected));
    }
    plan.insert(plan.end(), {
                                tapWithPointer(menutest::at::PLAY),
                                shows("modeselect"),
                                tapWithPointer(menutest::at::ENDLESS),
                                shows("game"),
                                holds("start", press(SDL_CONTROLLER_BUTTON_START),
                                      lift(SDL_CONTROLLER_BUTTON_START), KEY_START),
                                shows("paused"),
                                // Unplugged, the pad's START no longer reaches the game.
                                unplug(),
                                wait(5),
                                plugIn(),
                                wait(5),
                                holds("start again", press(SDL_CONTROLLER_BUTTON_START),
                                      lift(SDL_CONTROLLER_BUTTON_START), KEY_START),
                                shows("game"),
                            });
    EXPECT_EQ(play(std::move(plan)), 0);
    EXPECT_EQ(next, steps.size()) << "the run ended before its steps";
}

// The key-binding screen takes a pad's button like any other: reached with the pointer,
// the capture started with a stick click, answered with the left shoulder, saved.
TEST_F(PadWindow, AKeyCaptureTakesAPadButton) {
    const std::string keybinds = dir / "sd/3ds/blokfal/keybinds.mp";
    std::string before;
    // The capture scans without ending frames: many scans in one frame means it waits.
    auto capturing = [](long) {
        static long frame = -1, scans = 0;
        const long now = host::framesEnded();
        scans = now == frame ? scans + 1 : 0;
        frame = now;
        return scans > 50;
    };
    std::vector<Step> plan = {
        shows("mainmenu"),
        then([&] { before = testsupport::readFile(keybinds); }),
        plugIn(),
        wait(5),
        tapWithPointer(menutest::at::SETTINGS),
        wait(10),
        tapWithPointer(menutest::at::CONTROLS),
        shows("keybinds"),
        tapWithPointer(menutest::at::BIND_HOLD),
        capturing,
        then([this] { button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true); }),
        wait(3),
        then([this] { button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false); }),
        shows("keybinds"),
        wait(3),
        then([] {
            // The hold button's caption is now the L button's glyph.
            EXPECT_TRUE(testsupport::shows(host::lastFrameLog(), "bottom", "\uE004"))
                << testing::PrintToString(testsupport::strings(host::lastFrameLog(), "bottom"));
        }),
        tapWithPointer(menutest::at::SAVE),
        wait(10),
    };
    EXPECT_EQ(play(std::move(plan)), 0);
    EXPECT_EQ(next, steps.size());
    const std::string after = testsupport::readFile(keybinds);
    EXPECT_NE(after, before) << "the binding was not saved";
}

// A pad pulled out with a button down leaves nothing held.
TEST_F(PadWindow, APadUnpluggedMidPressLetsGo) {
    std::vector<Step> plan = {
        shows("mainmenu"),
        plugIn(),
        wait(5),
        [this](long) {
            button(SDL_CONTROLLER_BUTTON_A, true);
            return true;
        },
        [](long) {
            EXPECT_EQ(hidKeysHeld(), u32(KEY_B));
            return true;
        },
        unplug(),
        wait(2),
        [](long) {
            EXPECT_EQ(hidKeysHeld(), 0u);
            return true;
        },
    };
    EXPECT_EQ(play(std::move(plan)), 0);
    EXPECT_EQ(next, steps.size());
}

// The right stick clicked with the left one's click held switches the window's layout and
// back, as F10 does; neither click reaches the game (the right one would tap).
TEST_F(PadWindow, BothSticksClickedSwitchTheLayout) {
    auto sized = [](int w, int h) {
        return [w, h](long) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window(), &ww, &wh);
            return ww == w && wh == h;
        };
    };
    auto click = [this] {
        return std::vector<Step>{
            then([this] { button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true); }), wait(2),
            then([this] { button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true); }), wait(2), then([this] {
                EXPECT_EQ(hidKeysHeld(), 0u);
                button(SDL_CONTROLLER_BUTTON_LEFTSTICK, false);
                button(SDL_CONTROLLER_BUTTON_RIGHTSTICK, false);
            })};
    };
    std::vector<Step> plan = {shows("mainmenu"), sized(600, 720), plugIn(), wait(5)};
    for (Step& s : click()) {
        plan.push_back(std::move(s));
    }
    plan.push_back(sized(1350, 570)); // the playfield first
    plan.push_back(wait(3));
    for (Step& s : click()) {
        plan.push_back(std::move(s));
    }
    plan.push_back(sized(600, 720));
    plan.push_back(shows("mainmenu", 1));
    plan.push_back(unplug());
    EXPECT_EQ(play(std::move(plan)), 0);
    EXPECT_EQ(next, steps.size());
}

} // namespace
