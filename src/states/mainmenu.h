// MainMenu: the root screen — logo and version on top, play, settings, records,
// languages and exit below.
#pragma once

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/text.h"
#include "platform/c2d.h"
#include "state.h"

class MainMenu : public State {
public:
    MainMenu();
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    Text version;
    C2D_Image logo;
    GUI gui;
    Button& play;
    Button& settings;
    Button& exit;
    Button& games;
    Button& languages;
};
