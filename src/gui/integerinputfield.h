// IntegerInputField: a number with a unit suffix; a tap opens the numeric keyboard.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "gui/gui.h"
#include "gui/numpad.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "platform/c2d.h"
#include "platform/hid.h"
#include "util/sds.h"
#include "util/string.h"

template <typename T, unsigned DIGITS>
class IntegerInputField : public Widget {
public:
    IntegerInputField(GUI& parent, Vector2<float> pos, Vector2<float> size, String suffix)
        : Widget(parent, pos, size), suffix(std::move(suffix)) {
        text.setX(pos.x + TEXT_INSET);
        render();
    }

    void setValue(T v) {
        value = v;
        render();
    }
    T getValue() const { return value; }

    void draw() const override {
        Theme const& theme = GUI::getTheme();
        C2D_DrawRectSolid(pos.x, pos.y, 0.0f, size.x, size.y,
                          held ? theme.inputFieldHeld : theme.inputField);
        text.draw(1.0f);
    }

    // A tap (released over the field) opens the keyboard; a plain number of at most
    // DIGITS digits replaces the value, anything else leaves it.
    void update(touchPosition current, touchPosition previous) override {
        held = contains(current);
        if (!contains(previous) || !parent.tapEnded()) {
            return;
        }
        unsigned long typed = 0;
        if (askNumber(DIGITS, std::to_string(value).c_str(), typed)) {
            setValue(static_cast<T>(typed));
        }
    }

private:
    static constexpr float TEXT_INSET = 3.0f;
    static constexpr float MAX_TEXT_SCALE = 0.5f;

    // The digits directly followed by the suffix, vertically centred; x stays.
    void render() {
        text.setText(String(
            sdscatfmt(sdsempty(), "%U%S", static_cast<unsigned long long>(value), suffix.raw())));
        float const s = std::min(text.getWH().y / size.y, MAX_TEXT_SCALE);
        text.setScale({s, s});
        text.align(Text::CENTER_V, pos, size, false);
    }

    Text text;
    String suffix;
    T value = 0;
    bool held = false;
};
