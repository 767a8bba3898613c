// The software keyboard in headless runs: queued answers, limits, cancelling.
#include <string>

#include "platform/swkbd.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

class PlatformSwkbd : public testsupport::DeviceTest {
protected:
    // Opens a numeric keyboard as the game does; the text ends up in `out`.
    SwkbdButton open(char* out, size_t size, int maxLength = 4) {
        SwkbdState kb;
        swkbdInit(&kb, SWKBD_TYPE_NUMPAD, 1, maxLength);
        swkbdSetValidation(&kb, SWKBD_NOTEMPTY_NOTBLANK, 0, 0);
        swkbdSetFeatures(&kb, SWKBD_FIXED_WIDTH);
        swkbdSetInitialText(&kb, "200");
        return swkbdInputText(&kb, out, size);
    }
};

TEST_F(PlatformSwkbd, AnswersComeInOrderAndRespectTheLimits) {
    host::pushKeyboardAnswer("1234");
    host::pushKeyboardAnswer("987654");
    host::pushKeyboardAnswer("55", true);
    host::pushKeyboardAnswer("123");
    host::pushKeyboardAnswer("  ");
    char out[5] = "xxx";

    EXPECT_EQ(open(out, sizeof out), SWKBD_BUTTON_CONFIRM);
    EXPECT_STREQ(out, "1234");
    EXPECT_EQ(open(out, sizeof out), SWKBD_BUTTON_CONFIRM);
    EXPECT_STREQ(out, "9876"); // at most maxTextLength characters
    EXPECT_EQ(open(out, sizeof out), SWKBD_BUTTON_NONE);
    EXPECT_STREQ(out, "");
    char small[3] = "";
    EXPECT_EQ(open(small, sizeof small), SWKBD_BUTTON_CONFIRM);
    EXPECT_STREQ(small, "12");                           // truncated to the buffer
    EXPECT_EQ(open(out, sizeof out), SWKBD_BUTTON_NONE); // blank is refused
    EXPECT_STREQ(out, "");
    EXPECT_EQ(open(out, sizeof out), SWKBD_BUTTON_NONE); // none left
    EXPECT_STREQ(out, "");
}

} // namespace
