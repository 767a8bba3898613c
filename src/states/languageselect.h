// LanguageSelect: one button per language file; save reloads the texts and rebuilds the menu.
#pragma once

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/text.h"
#include "state.h"
#include "util/string.h"

class LanguageSelect : public State {
public:
    LanguageSelect();
    // Save (a new language is loaded and stored) or cancel (button, or released B).
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    Text title;
    GUI gui;
    Button& save;
    Button& cancel;
    // What the language buttons set; starts as the current language.
    String chosen;
};
