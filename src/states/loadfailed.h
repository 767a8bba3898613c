// LoadFailed: tells the player that a save file could not be read; a tap on "ok" dismisses it.
#pragma once

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/text.h"
#include "state.h"
#include "util/stringview.h"

class LoadFailed : public State {
public:
    enum FailType : unsigned { CONFIG = 0, GAMES = 1, KEYBINDS = 2 };
    // The message's text key, by type.
    static constexpr StringView FAILTYPE_TO_KEY[] = {
        "loadfailed.config",
        "loadfailed.games",
        "loadfailed.keybinds",
    };

    // `heldBack`: the file could not be set aside either, so it stays and is not replaced;
    // the message then says so too.
    explicit LoadFailed(FailType type, bool heldBack = false);
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    Text message;
    GUI gui;
    Button& button;
};
