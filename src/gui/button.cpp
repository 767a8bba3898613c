// Button: a captioned box that reports a tap when the finger is lifted over it.
#include "gui/button.h"

#include <utility>

#include "gui/gui.h"
#include "platform/c2d.h"
#include "sound.h"

namespace {

constexpr float CAPTION_MAX_SCALE = 0.7f;
constexpr float OUTLINE_THICKNESS = 2.0f;

} // namespace

Button::Button(GUI& parent, Vector2<float> pos, Vector2<float> size, String text, bool centerX,
               bool centerY)
    : Widget(parent, pos, size), caption(std::move(text)) {
    if (centerX) {
        this->pos.x = (parent.getWidth() - size.x) * 0.5f;
    }
    if (centerY) {
        this->pos.y = (parent.getHeight() - size.y) * 0.5f;
    }
    caption.scale(this->size.x, CAPTION_MAX_SCALE);
    caption.align(Text::CENTER, this->pos, this->size, false);
}

void Button::setCaption(String text) {
    caption.setText(std::move(text));
    caption.scale(size.x, CAPTION_MAX_SCALE);
    caption.align(Text::CENTER, pos, size, false);
}

void Button::draw() const {
    Theme const& theme = GUI::getTheme();
    C2D_DrawRectSolid(pos.x, pos.y, 0.0f, size.x, size.y, held ? theme.buttonHeld : theme.button);
    GUI::drawOutline(pos, size, OUTLINE_THICKNESS, theme.buttonOutline, 1.0f);
    caption.draw(1.0f);
}

// A tap counts on release, where the finger last was: the release frame's sample is
// already (0, 0), so the previous one decides.
void Button::update(touchPosition current, touchPosition previous) {
    held = contains(current);
    wasPressed = contains(previous) && parent.tapEnded();
    if (wasPressed) {
        Sound::get().play(Sound::TAP);
    }
}
