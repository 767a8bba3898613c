// The system's numeric keyboard, as the sprint length and the settings fields ask for a number.
#include "gui/numpad.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/swkbd.h"
#include "sound.h"

namespace {

// Digits plus the terminator; more than any field asks for.
constexpr unsigned MAX_BUFFER = 16;

} // namespace

bool askNumber(unsigned maxDigits, char const* initial, unsigned long& value) {
    if (maxDigits + 1 > MAX_BUFFER) {
        maxDigits = MAX_BUFFER - 1;
    }
    SwkbdState kb;
    swkbdInit(&kb, SWKBD_TYPE_NUMPAD, 1, int(maxDigits));
    swkbdSetValidation(&kb, SWKBD_NOTEMPTY_NOTBLANK, 0, 0);
    swkbdSetFeatures(&kb, SWKBD_FIXED_WIDTH);
    swkbdSetInitialText(&kb, initial);
    char text[MAX_BUFFER] = {};
    // The tap that opened it is heard before the keyboard waits.
    Sound::get().play(Sound::TAP);
    Sound::get().flush();
    // Which button closed it does not matter: an empty entry is refused below.
    swkbdInputText(&kb, text, maxDigits + 1);

    // strtoul alone would also take leading blanks and a sign ("-1" reads as ULONG_MAX).
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    unsigned long const parsed = std::strtoul(text, &end, 10);
    if (*end != '\0' || errno != 0) {
        return false;
    }
    value = parsed;
    return true;
}
