// The menus in the real window driven with the keyboard alone (xdotool) and with a virtual
// controller alone: no mouse, no pointer key. A highlight moved by directions and a confirm
// button reach every screen: a sprint, a setting saved, a binding used in play, a language
// and back, a length typed on the keypad, a replay watched; Enter never ends the program.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/gameplay_plan.h"
#include "window_steps.h"

namespace {

using windowtest::Step;

// What a player presses, on either device.
enum class In { UP, DOWN, LEFT, RIGHT, CONFIRM, BACK, START, HOLD_KEY, NEXT_PAGE };

// What the tests are run with. The value picks between xdotool and the virtual pad in ready() and
// set(); the step builders themselves take no device.
enum class Device { KEYBOARD, PAD };

// xdotool's key names: the arrows, Enter to confirm, Backspace to go back, Escape for
// START; L (the A key) is bound to hold on the way, R (S) turns the settings page.
char const* keyName(In in) {
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when one is added to In.
    switch (in) {
    case In::UP:
        return "Up";
    case In::DOWN:
        return "Down";
    case In::LEFT:
        return "Left";
    case In::RIGHT:
        return "Right";
    case In::CONFIRM:
        return "Return";
    case In::BACK:
        return "BackSpace";
    case In::START:
        return "Escape";
    case In::HOLD_KEY:
        return "a";
    case In::NEXT_PAGE:
        return "s";
    }
    // Reached just for a value outside the enumerators; it keeps the function returning something
    // on that path.
    return "";
}

// The controller's buttons by position: right confirms, bottom goes back.
SDL_GameControllerButton padButton(In in) {
    // SDL names the face buttons by position on an Xbox-style pad, where B is the right one and A
    // the bottom one. So CONFIRM maps to B and BACK to A, whatever letters a pad has printed
    // there.
    switch (in) {
    case In::UP:
        return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case In::DOWN:
        return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case In::LEFT:
        return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case In::RIGHT:
        return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    case In::CONFIRM:
        return SDL_CONTROLLER_BUTTON_B;
    case In::BACK:
        return SDL_CONTROLLER_BUTTON_A;
    case In::START:
        return SDL_CONTROLLER_BUTTON_START;
    case In::HOLD_KEY:
        return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case In::NEXT_PAGE:
        return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// A finished 20-line sprint's SD folder, with its record and replay; planned once.
std::string const& recordsFolder() {
    // Allocated once and not deleted, so the folder outlives each test that copies from it. The
    // pointer also marks that planning was tried: after a failure later calls return the same
    // empty string instead of planning again.
    static testsupport::TempDir* dir = nullptr;
    static std::string sd;
    if (dir == nullptr) {
        dir = new testsupport::TempDir;
        int result = 0;
        std::string const script = gameplay::finishedSprintScript(result);
        // A result of 0 means no sprint was planned. sd is still empty then, and the callers
        // assert on that before they copy anything.
        if (result == 0) {
            return sd;
        }
        testsupport::writeFile(*dir / "finished.txt", script);
        testsupport::RunResult const r = testsupport::runBlokfal(
            {"--headless", "--input", *dir / "finished.txt", "--clock-ms", "1000", "--sdmc",
             *dir / "records", "--frames", std::to_string(result + 2)});
        // The path is published only after the headless run exits with 0, so a caller is not
        // handed the folder of a failed run.
        if (r.status == 0) {
            sd = *dir / "records";
        }
    }
    return sd;
}

// Steps that press, steer and check with one device at a time.
class ButtonsRun : public windowtest::WindowRun {
protected:
    void SetUp() override {
        // The check comes before the window starts and applies to pad runs too, since both devices
        // share this SetUp. GTEST_SKIP returns from here and the test body is not run; TearDown
        // still is, and finds pad null.
        if (std::system("command -v xdotool >/dev/null") != 0) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        host::Options options;
        // The rebinding test reads this file back to count holds, so the name must match the one
        // used there.
        options.soundLog = dir / "sounds.txt";
        start(1366, 768, options);
    }
    void TearDown() override {
        // pad is set only once ready() has opened a virtual controller, so keyboard runs have
        // nothing to undo. The joystick is closed before its device is detached, and detaching
        // lets the next test start without a leftover pad.
        if (pad != nullptr) {
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(padIndex);
        }
    }

    // The device ready: the window has the keyboard's focus, or the pad is plugged in.
    Step ready() {
        // The device is looked up when the step runs, not when the plan is built. A plan can
        // therefore hold ready() twice with a change of device between them and prepare both.
        return then([this] {
            if (device == Device::KEYBOARD) {
                // Both --sync flags make xdotool wait, first for the window to exist and then for
                // the focus to arrive. Without the focus the later keydown events would go
                // elsewhere.
                EXPECT_EQ(std::system("xdotool search --sync --name Blokfal windowfocus --sync"),
                          0);
                return;
            }
            int const index =
                SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
            ASSERT_GE(index, 0) << SDL_GetError();
            pad = SDL_JoystickOpen(index);
            ASSERT_NE(pad, nullptr) << SDL_GetError();
            // Stored after the open has succeeded, so whenever TearDown sees a pad it also has the
            // index to detach.
            padIndex = index;
            // A trigger's rest position is the low end of its axis. A new virtual axis stands at
            // 0, the middle of the range, which a game controller reports as a trigger pulled
            // halfway, so both are moved to -32768 before any button is pressed.
            for (auto trigger :
                 {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
                SDL_JoystickSetVirtualAxis(pad, trigger, -32768);
            }
        });
    }
    // Sends one edge, down or up, to the device current at that moment. Without an opened pad the
    // controller branch does nothing, and the test then fails on the screens that do not follow.
    void set(In in, bool down) {
        if (device == Device::KEYBOARD) {
            std::string const command =
                std::string("xdotool ") + (down ? "keydown " : "keyup ") + keyName(in);
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        } else if (pad != nullptr) {
            SDL_JoystickSetVirtualButton(pad, padButton(in), down ? 1 : 0);
        }
    }
    // Pressed, let go two scans later, then a few scans for the picture to follow.
    Step press(In in) {
        // The count lives behind a shared pointer because steps are copied into vectors and the
        // lambda cannot change its own captures. It is not reset, so a step presses once; a second
        // press needs a second call of press().
        auto phase = std::make_shared<int>(0);
        return [=, this](long) {
            ++*phase;
            if (*phase == 1) {
                set(in, true);
            } else if (*phase == 3) {
                set(in, false);
            }
            // Scan 1 sends down, scan 3 sends up, and scan 10 ends the step. Both edges lie inside
            // one step, so a change of device, being a step of its own, cannot leave a button held
            // on the old one.
            return *phase >= 10;
        };
    }
    std::vector<Step> presses(std::vector<In> const& ins) {
        std::vector<Step> out;
        for (In in : ins) {
            out.push_back(press(in));
        }
        return out;
    }
    // Moves the highlight to the widget, where the frames show it, by the direction it lies
    // in from the highlighted one; then confirms.
    Step choose(menutest::Widget widget) {
        // The step is a small state machine kept across scans: inner is the press now under way,
        // moves counts the direction presses, and confirming says that the press under way is the
        // final one.
        auto inner = std::make_shared<Step>();
        auto moves = std::make_shared<int>(0);
        auto confirming = std::make_shared<bool>(false);
        return [=, this](long scan) {
            if (*inner) {
                if ((*inner)(scan)) {
                    *inner = nullptr;
                    // When a direction press ends, the step stays unfinished and the next scan
                    // reads the frame afresh, so each move is decided from where the highlight
                    // really went. When the confirm press ends, the whole step is done.
                    if (*confirming) {
                        return true;
                    }
                }
                return false;
            }
            std::vector<std::string> const log = host::lastFrameLog();
            // Empty when the frame shows no highlight. The code below then falls through to DOWN,
            // which serves as the press that brings one up.
            std::optional<testsupport::DrawnRect> const at = menutest::highlighted(log);
            testsupport::DrawnRect const target = widget.box(log);
            if (at && at->x == target.x && at->y == target.y && at->w == target.w) {
                *confirming = true;
                *inner = press(In::CONFIRM);
                return false;
            }
            // Twenty direction presses are allowed; needing a twenty-first records a failure.
            // Returning true then lets the plan go on, so a highlight that cannot reach its target
            // does not hang the run here.
            if (++*moves > 20) {
                ADD_FAILURE() << "the highlight does not reach " << widget.key << widget.literal;
                return true;
            }
            // Up or down until the rows overlap, then along the row.
            In way = In::DOWN;
            // Example: highlight at y 40, height 20. A target at y 10, height 20 ends at 30, above
            // 40, so UP. One at y 70 starts below 60, so DOWN. One at y 50 overlaps, and the next
            // branch moves sideways.
            if (at && target.y + target.h <= at->y) {
                way = In::UP;
            } else if (at && target.y < at->y + at->h) {
                // The centres are compared, so widgets of different widths are ordered sensibly. A
                // highlight at x 10, width 40 has its centre at 30; a target at x 60, width 20 has
                // 70, so RIGHT.
                way = target.x + target.w / 2 > at->x + at->w / 2 ? In::RIGHT : In::LEFT;
            }
            *inner = press(way);
            return false;
        };
    }
    // A text on the bottom screen holds `text`.
    static bool onBottom(std::vector<std::string> const& log, std::string const& text) {
        // A match inside a longer string is enough, so callers can give just the part of a line
        // they care about.
        for (std::string const& shown : testsupport::strings(log, "bottom")) {
            if (shown.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    Step expectBottom(std::string text) {
        // The text is captured by value because the step runs long after this call has returned.
        // The frame is read when the step runs, so a wait() is put before it where the picture
        // needs time to settle.
        return then([text] {
            EXPECT_TRUE(onBottom(host::lastFrameLog(), text))
                << text << " in "
                << testing::PrintToString(testsupport::strings(host::lastFrameLog(), "bottom"));
        });
    }
    // Puts the common opening before the parts and joins them into one plan. Parts are separate
    // vectors so that the result of presses() can stand between hand-written steps.
    void run(std::vector<std::vector<Step>> parts) {
        std::vector<Step> plan = {shows("mainmenu"), wait(5), ready(), wait(5)};
        for (auto& part : parts) {
            for (Step& step : part) {
                plan.push_back(std::move(step));
            }
        }
        EXPECT_EQ(play(std::move(plan), 20000), 0);
        // An exit status of 0 does not prove that the plan was completed, since leaving from the
        // main menu also gives 0. Comparing next with the number of steps catches a run that ended
        // early.
        EXPECT_EQ(next, steps.size()) << "the run ended at step " << next;
    }

    // Read by steps as they run. ButtonsWindow sets it once from the test parameter; PromptsWindow
    // changes it in the middle of a plan.
    Device device = Device::KEYBOARD;
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
};

// Runs each TEST_P once per device. The bodies name neither keys nor buttons, so one plan covers
// both.
class ButtonsWindow : public ButtonsRun, public ::testing::WithParamInterface<Device> {
protected:
    void SetUp() override {
        device = GetParam();
        ButtonsRun::SetUp();
    }
};

using namespace menutest;

TEST_P(ButtonsWindow, StartsAFortyLineSprint) {
    run({{choose(at::PLAY), shows("modeselect"), choose(at::SPRINT), shows("sprintselect"),
          choose(at::FORTY), shows("sprint"), wait(10), expectBottom("Lines: 0/40")}});
}

// The keypad presses are relative moves and depend on its layout. Three erases fit the three
// digits of 200, which the first part checks; a starting value of another length would need
// another number of them.
TEST_P(ButtonsWindow, ChangesTheShiftDelayOnTheKeypadAndSavesIt) {
    // On the keypad: erase the three digits, a 7, then OK.
    std::vector<Step> keypad =
        presses({In::DOWN, In::RIGHT, In::RIGHT, In::RIGHT, In::CONFIRM, In::CONFIRM, In::CONFIRM,
                 In::LEFT, In::LEFT, In::LEFT, In::DOWN, In::DOWN, In::CONFIRM, In::RIGHT,
                 In::RIGHT, In::RIGHT, In::CONFIRM});
    // The first check for 7ms sees the value on the page before it is saved. The second comes
    // after SAVE and reopening the settings, and shows that the value was kept.
    run({{choose(at::SETTINGS), shows("gameplay"), expectBottom("200ms"), choose(at::DAS)},
         keypad,
         {wait(10), expectBottom("7ms"), choose(at::SAVE), shows("mainmenu"), choose(at::SETTINGS),
          shows("gameplay"), wait(5), expectBottom("7ms")}});
}

TEST_P(ButtonsWindow, RebindsHoldAndTheGameUsesIt) {
    // The same press serves twice: on the binding screen it is taken as the new button, and in the
    // endless game it must act as hold. SAVE leads back to the settings page, so one more BACK is
    // needed to reach the main menu.
    run({{choose(at::SETTINGS),
          shows("gameplay"),
          choose(at::CONTROLS),
          shows("keybinds"),
          choose(at::BIND_HOLD),
          wait(10),
          press(In::HOLD_KEY),
          wait(5),
          expectBottom("\uE004"),
          choose(at::SAVE),
          shows("gameplay"),
          press(In::BACK),
          shows("mainmenu"),
          choose(at::PLAY),
          shows("modeselect"),
          choose(at::ENDLESS),
          shows("game"),
          wait(30),
          press(In::HOLD_KEY),
          wait(10),
          then([this] {
              // Read while the game is still running. Each line ending in " hold" adds 1, so 0
              // means the new binding had no effect, and more than 1 means that a single press
              // held repeatedly or that a hold sounded elsewhere.
              int holds = 0;
              for (std::string const& line :
                   testsupport::splitLines(testsupport::readFile(dir / "sounds.txt"))) {
                  holds += line.ends_with(" hold");
              }
              EXPECT_EQ(holds, 1) << "the new hold button holds";
          })}});
}

TEST_P(ButtonsWindow, SwitchesToGermanAndBack) {
    // The button texts are checked after each save. "Spielen" does not contain "Play", so the
    // German button cannot satisfy the last check.
    run({{choose(at::LANGUAGES), shows("languageselect"), choose(at::language("de_DE")),
          choose(at::SAVE), shows("mainmenu"), wait(5), expectBottom("Spielen"),
          choose(at::LANGUAGES), choose(at::language("en_US")), choose(at::SAVE), shows("mainmenu"),
          wait(5), expectBottom("Play")}});
}

TEST_P(ButtonsWindow, TypesACustomSprintLengthOnTheKeypad) {
    // The moves end on the same 7 and OK keys as in the shift delay test. Nothing is erased first,
    // so a goal of 7 also shows that the typed digit alone makes up the length.
    run({{choose(at::PLAY), shows("modeselect"), choose(at::SPRINT), shows("sprintselect"),
          choose(at::CUSTOM)},
         presses({In::DOWN, In::DOWN, In::DOWN, In::CONFIRM, In::RIGHT, In::RIGHT, In::RIGHT,
                  In::CONFIRM}),
         {shows("sprint"), wait(10), expectBottom("Lines: 0/7")}});
}

TEST_P(ButtonsWindow, WatchesAReplayFromTheRecordsTable) {
    std::string const& records = recordsFolder();
    ASSERT_FALSE(records.empty()) << "no finished sprint to watch";
    // Copied before run() starts the plan, so the table is opened with the record in place. Files
    // already there are replaced; without overwrite_existing the copy would throw on them.
    std::filesystem::copy(records, dir / "sd",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // The replay plays to its finish and stands still there; B goes back to the table.
    auto still = std::make_shared<int>(0);
    auto lastLog = std::make_shared<std::vector<std::string>>();
    run({{choose(at::RECORDS), shows("sprinttimes"), wait(5), press(In::CONFIRM),
          [=](long) {
              // Counts scans in a row whose draw log equals the one before; any change sets the
              // count back to 0. The log is kept through a shared pointer so that the next step
              // can check the very frame on which the replay came to rest.
              std::vector<std::string> const log = host::lastFrameLog();
              *still = log == *lastLog ? *still + 1 : 0;
              *lastLog = log;
              // The 61st unchanged scan in a row ends the step, so a shorter standstill during the
              // replay is not taken for its end.
              return *still > 60;
          },
          then([lastLog] {
              EXPECT_TRUE(
                  testsupport::shows(*lastLog, "bottom", testsupport::caption("replay.title")))
                  << "the replay's own screen";
              EXPECT_TRUE(
                  testsupport::shows(*lastLog, "bottom", testsupport::caption("replay.finished")))
                  << "the finish mark";
              // To its finish: the goal reached, and the mark that it has ended.
              int lines = -1;
              // Skips the seven characters of "Lines: ", and atoi stops at the slash, so "Lines:
              // 20/20" gives 20. With no such text lines stays -1 and the check fails. At least 20
              // is asked for, as the last clear can overshoot: 19 and then four makes 23.
              for (std::string const& text : testsupport::strings(*lastLog, "bottom")) {
                  if (text.starts_with("Lines: ")) {
                      lines = std::atoi(text.c_str() + 7);
                  }
              }
              EXPECT_GE(lines, 20)
                  << "played to the end of the sprint: "
                  << testing::PrintToString(testsupport::strings(*lastLog, "bottom"));
          }),
          press(In::BACK), shows("sprinttimes")}});
}

// Confirm (Enter) pressed on the screens it reaches never ends the program; START (Escape)
// on the main menu does.
TEST_P(ButtonsWindow, ConfirmNeverLeavesTheProgramAndStartDoes) {
    // Built by hand instead of through run(), because run() expects each step to finish and here
    // the program must end during one.
    std::vector<Step> plan = {shows("mainmenu"), wait(5), ready(), wait(5)};
    // The temporary vector lives until the loop is over, so its steps can be moved out. The first
    // CONFIRM is expected to leave the main menu showing and the second to open the mode list. No
    // records are copied in, and the table must still show after two confirms.
    for (Step& step : std::vector<Step>{
             press(In::CONFIRM),      shows("mainmenu"),  press(In::CONFIRM), shows("modeselect"),
             press(In::CONFIRM),      press(In::BACK),    shows("mainmenu"),  press(In::CONFIRM),
             shows("modeselect"),     press(In::BACK),    shows("mainmenu"),  choose(at::RECORDS),
             shows("sprinttimes"),    press(In::CONFIRM), press(In::CONFIRM), wait(10),
             shows("sprinttimes"),    press(In::BACK),    shows("mainmenu"),  choose(at::LANGUAGES),
             shows("languageselect"), press(In::CONFIRM), press(In::CONFIRM), wait(10),
             shows("languageselect"), press(In::BACK),    shows("mainmenu"),  press(In::START)}) {
        plan.push_back(std::move(step));
    }
    // Taken before the wait is added, so it is the index of that wait, and START is at last - 1.
    // Here 4 opening steps and 28 others make last 32, with START at 31.
    size_t const last = plan.size();
    // Gives the program time to show that it is still running. If START did nothing, the plan
    // would move on to this wait and next would no longer be last - 1; if an earlier press ended
    // the program, next would be smaller.
    plan.push_back(wait(600));
    EXPECT_EQ(play(std::move(plan), 20000), 0);
    EXPECT_EQ(next, last - 1) << "START ended the program, nothing before it did";
}

INSTANTIATE_TEST_SUITE_P(Window, ButtonsWindow, ::testing::Values(Device::KEYBOARD, Device::PAD),
                         [](auto const& info) {
                             // The names become the suffix of each test's name, as in
                             // StartsAFortyLineSprint/Pad, so they must differ and stay
                             // alphanumeric.
                             return info.param == Device::KEYBOARD ? "Keyboard" : "Pad";
                         });

// The button glyphs drawn as the device last used: the keyboard's keycaps from the start,
// a controller's buttons once one is used, the keycaps again after a key; the game's draw
// lists stay the same. Pictures are kept in BLOKFAL_SCREENSHOT_DIR when it is set.
class PromptsWindow : public ButtonsRun {
protected:
    struct Shot {
        std::vector<uint32_t> pixels; // the window's inside
        // The picture is stored row by row, so pixels holds width times height values.
        int width = 0, height = 0;
        std::vector<std::string> log;
    };
    // The Shot is captured by reference and filled when the step runs, so it must outlive the call
    // of play(). The name is copied.
    Step grab(Shot& into, std::string name) {
        return then([this, &into, name] {
            int w = 0, h = 0, x = 0, y = 0;
            // This is the whole virtual screen, w by h; the loops below cut the window out of it,
            // starting at the window's origin.
            std::vector<uint32_t> const screen = server->grab(w, h);
            ASSERT_FALSE(screen.empty());
            origin(x, y);
            SDL_GetWindowSize(window(), &into.width, &into.height);
            into.pixels.clear();
            for (int row = 0; row < into.height; ++row) {
                for (int col = 0; col < into.width; ++col) {
                    // A pixel past the right or bottom edge of the screen is stored as 0 instead
                    // of being skipped, which keeps the rows aligned. With a screen 1366 wide and
                    // the window at x 10, column 1360 would be 1370 and so becomes 0.
                    int const sx = x + col, sy = y + row;
                    into.pixels.push_back(sx < w && sy < h ? screen[size_t(sy) * w + sx] : 0);
                }
            }
            // Kept beside the pixels so that the test can compare what the game drew with what the
            // window showed.
            into.log = host::lastFrameLog();
            std::string const keep = testsupport::keptScreenshot(name);
            if (!keep.empty()) {
                testsupport::savePng(keep, into.pixels, into.width, into.height);
            }
        });
    }
    // Changes the device for the steps after it but sends no input itself. The program learns of
    // the change from the next press.
    Step use(Device d) {
        return then([this, d] { device = d; });
    }
    // Pixels that differ between the two pictures.
    static long differing(Shot const& a, Shot const& b) {
        long n = 0;
        // Compares pixel by pixel up to the shorter picture; pixels beyond that are not counted,
        // and two empty pictures give 0.
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
            n += a.pixels[i] != b.pixels[i];
        }
        return n;
    }
};

TEST_F(PromptsWindow, ButtonGlyphsFollowTheDeviceLastUsed) {
    std::string const& records = recordsFolder();
    ASSERT_FALSE(records.empty()) << "no finished sprint for the table";
    std::filesystem::copy(records, dir / "sd",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // In each array index 0 is the keyboard's picture and 1 the controller's; table[2] is the
    // keyboard's again. The order of taking them may differ: binds[1] comes before binds[0]
    // because the controller is in use at that point.
    Shot table[3], gameplay[2], visual[2], binds[2];
    // The first ready() gives the window the focus, the second plugs the pad in, and then the
    // keyboard is chosen again. Both devices are thus present before the first picture, which is
    // still taken with the keyboard in use.
    std::vector<Step> plan = {shows("mainmenu"),     wait(5), ready(), use(Device::PAD), ready(),
                              use(Device::KEYBOARD), wait(5)};
    // After each change of device the plan goes BACK and opens the screen again with the new one.
    // That gives the program input from the new device and brings the highlight to the screen by
    // the same route, so that the two draw logs can be compared.
    for (Step& step : std::vector<Step>{choose(at::RECORDS),
                                        shows("sprinttimes"),
                                        wait(5),
                                        grab(table[0], "records-keyboard"),
                                        use(Device::PAD),
                                        press(In::BACK),
                                        shows("mainmenu"),
                                        choose(at::RECORDS),
                                        shows("sprinttimes"),
                                        wait(5),
                                        grab(table[1], "records-controller"),
                                        use(Device::KEYBOARD),
                                        press(In::BACK),
                                        shows("mainmenu"),
                                        choose(at::RECORDS),
                                        shows("sprinttimes"),
                                        wait(5),
                                        grab(table[2], "records-keyboard-again"),
                                        press(In::BACK),
                                        shows("mainmenu"),
                                        choose(at::SETTINGS),
                                        shows("gameplay"),
                                        wait(5),
                                        grab(gameplay[0], "gameplay-keyboard"),
                                        press(In::NEXT_PAGE),
                                        shows("visual"),
                                        wait(5),
                                        grab(visual[0], "visual-keyboard"),
                                        use(Device::PAD),
                                        press(In::BACK),
                                        shows("mainmenu"),
                                        choose(at::SETTINGS),
                                        shows("gameplay"),
                                        wait(5),
                                        grab(gameplay[1], "gameplay-controller"),
                                        press(In::NEXT_PAGE),
                                        shows("visual"),
                                        wait(5),
                                        grab(visual[1], "visual-controller"),
                                        press(In::BACK),
                                        shows("mainmenu"),
                                        choose(at::SETTINGS),
                                        shows("gameplay"),
                                        choose(at::CONTROLS),
                                        shows("keybinds"),
                                        wait(5),
                                        grab(binds[1], "keybinds-controller"),
                                        use(Device::KEYBOARD),
                                        press(In::BACK),
                                        shows("mainmenu"),
                                        choose(at::SETTINGS),
                                        shows("gameplay"),
                                        choose(at::CONTROLS),
                                        shows("keybinds"),
                                        wait(5),
                                        grab(binds[0], "keybinds-keyboard")}) {
        plan.push_back(std::move(step));
    }
    EXPECT_EQ(play(std::move(plan), 20000), 0);
    EXPECT_EQ(next, steps.size());
    // The same draw lists, other pictures; the keyboard's again as before.
    for (auto const& [a, b, what] : {std::tuple{&table[0], &table[1], "records"},
                                     std::tuple{&gameplay[0], &gameplay[1], "settings"},
                                     std::tuple{&visual[0], &visual[1], "visual settings"},
                                     std::tuple{&binds[0], &binds[1], "key binding"}}) {
        // Equal strings with different pixels show that the glyphs are exchanged when the window
        // is painted, not in what the game draws. The tuples hold pointers, so the pictures are
        // not copied.
        EXPECT_EQ(testsupport::strings(a->log), testsupport::strings(b->log)) << what;
        EXPECT_GT(differing(*a, *b), 0) << what;
    }
    // An exact match is asked for: after the keyboard is used again, no trace of the controller's
    // glyphs may remain in the picture.
    EXPECT_EQ(differing(table[0], table[2]), 0);
}

} // namespace
