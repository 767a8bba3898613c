// BaseSettings: what the two settings pages share — title, tip, backdrop, save and cancel,
// and the working copy of the settings that both pages edit.
#pragma once

#include <cstdint>

#include "config.h"
#include "gui/button.h"
#include "gui/gui.h"
#include "gui/panel.h"
#include "gui/text.h"
#include "state.h"
#include "util/stringview.h"

class BaseSettings : public State {
public:
    // The settings as edited on the pages; live only after "save".
    static BaseConfig config;

    // title is the text key of the page's title.
    explicit BaseSettings(StringView title);
    // Cancel (button or released B) or save; both return to a new main menu.
    void update(double dt) override;
    void draw(bool bottom) const override;

    // The working copy becomes the live settings' values again.
    static void discardEdits();

protected:
    // The pages' hint panels on the top screen.
    static constexpr Vector2<float> HINT_SIZE{100.0f, 25.0f};
    // "<glyph> <title>": the button that leads to the other page, and that page's title.
    static String hintText(uint32_t key, StringView titleKey);
    // Fits the hint to its panel and centres it vertically there; x stays.
    static void placeHint(Text& hint, Vector2<float> panelPos);

    GUI gui;

private:
    Text title;
    // On the top screen, drawn by the page itself.
    Panel tipStrip;
    Text tip;
    // Shown once a save failed: the page stays, so that the player knows.
    Text notSaved;
    bool saveFailed = false;
    Panel& backdrop;
    Button& save;
    Button& cancel;
};
