// LanguageButton: a language's flag and code; a tap makes it the screen's choice.
#include "gui/languagebutton.h"

#include <utility>

#include "config/l10n.h"
#include "game.h"

namespace {

constexpr float CAPTION_MAX_SCALE = 0.635f;
// The flags are 11 pixels high; the caption's box starts right of the flag.
constexpr float FLAG_HEIGHT = 11.0f;
constexpr float FLAG_X = 3.0f;
constexpr float CAPTION_BOX_X = 4.0f;
constexpr float CAPTION_BOX_EXTRA_WIDTH = 11.0f;

} // namespace

LanguageButton::LanguageButton(GUI& parent, Vector2<float> pos, Vector2<float> size, String code,
                               String& choice)
    : Button(parent, pos, size, code), code(std::move(code)), choice(choice),
      flag(C2D_SpriteSheetGetImage(Game::get().getImageSheet(), L10n::getFlag(this->code))) {
    // Centred 9.5 pixels right of the button's centre, clear of the flag.
    caption.scale(this->size.x, CAPTION_MAX_SCALE);
    caption.align(Text::CENTER, {this->pos.x + CAPTION_BOX_X, this->pos.y},
                  {this->size.x + CAPTION_BOX_EXTRA_WIDTH, this->size.y}, false);
}

void LanguageButton::update(touchPosition current, touchPosition previous) {
    Button::update(current, previous);
    if (pressed()) {
        choice = code;
    }
}

void LanguageButton::draw() const {
    Button::draw();
    C2D_DrawImageAt(flag, pos.x + FLAG_X, pos.y + (size.y - FLAG_HEIGHT) * 0.5f, 1.0f);
}
