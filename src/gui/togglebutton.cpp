// ToggleButton: a setting's name and its on/off word; a tap flips the value.
#include "gui/togglebutton.h"

#include <utility>

#include "game.h"
#include "util/sds.h"

namespace {

// "Name: On" or "Name: Off" in the current language.
String getText(String const& name, bool value) {
    String const word =
        Game::get().getConfig().getL10n().get(value ? StringView("on") : StringView("off"));
    return String(sdscatfmt(sdsempty(), "%S: %S", name.raw(), word.raw()));
}

} // namespace

ToggleButton::ToggleButton(GUI& parent, Vector2<float> pos, Vector2<float> size, String name,
                           bool value)
    : Button(parent, pos, size, getText(name, value)), name(std::move(name)), value(value) {}

void ToggleButton::update(touchPosition current, touchPosition previous) {
    Button::update(current, previous);
    if (pressed()) {
        value = !value;
        setCaption(getText(name, value));
    }
}
