// The software keyboard: the state record here, the blocking dialog in the backend.
#include "platform/swkbd.h"

#include <cstring>

#include "core/device.h"

// Call this before the setters: it resets the whole record, wiping any features, filter or initial
// text set earlier.
void swkbdInit(SwkbdState* state, SwkbdType type, int numButtons, int maxTextLength) {
    if (state == nullptr) {
        return;
    }
    *state = SwkbdState{};
    state->type = type;
    state->numButtons = numButtons;
    state->maxTextLength = maxTextLength;
    state->validInput = SWKBD_ANYTHING;
}

void swkbdSetValidation(SwkbdState* state, SwkbdValidInput validInput, u32 filterFlags,
                        int maxDigits) {
    if (state == nullptr) {
        return;
    }
    state->validInput = validInput;
    state->filterFlags = filterFlags;
    state->maxDigits = maxDigits;
}

void swkbdSetFeatures(SwkbdState* state, u32 features) {
    if (state != nullptr) {
        state->features = features;
    }
}

void swkbdSetInitialText(SwkbdState* state, char const* text) {
    if (state == nullptr) {
        return;
    }
    // strncpy adds no terminator when it cuts a long text. Zeroing the array and copying at most
    // one byte less than its size keeps the last byte zero; null text leaves an empty string.
    std::memset(state->initialText, 0, sizeof state->initialText);
    if (text != nullptr) {
        std::strncpy(state->initialText, text, sizeof state->initialText - 1);
    }
}

SwkbdButton swkbdInputText(SwkbdState* state, char* buf, size_t bufSize) {
    platform::KeyboardAnswer answer;
    platform::Device& device = platform::Device::get();
    if (state != nullptr && !device.stopped()) {
        answer = device.backend().keyboard(*state);
    }
    // Without a button the text is dropped, so the caller's buffer receives an empty string.
    if (answer.button == SWKBD_BUTTON_NONE) {
        answer.text.clear();
    }
    // The limit counts bytes; zero or less means no limit here.
    if (state != nullptr && state->maxTextLength > 0 &&
        answer.text.size() > size_t(state->maxTextLength)) {
        answer.text.resize(size_t(state->maxTextLength));
    }
    if (buf != nullptr && bufSize > 0) {
        // Leaves room for the terminator: with bufSize 8, a 10-byte text is cut to 7. The check
        // for zero above keeps bufSize - 1 from wrapping round.
        size_t n = answer.text.size() < bufSize - 1 ? answer.text.size() : bufSize - 1;
        std::memcpy(buf, answer.text.data(), n);
        buf[n] = '\0';
    }
    return answer.button;
}
