// Game: the application object; owns the settings, the screen targets and the screen stack.
#pragma once

#include <memory>
#include <vector>

#include "config.h"
#include "platform/c2d.h"
#include "state.h"
#include "util/single.h"

class Game {
public:
    // The single instance, built on the first call.
    static Game& get();

    // Set by a screen to end the program after the current frame.
    bool exit = false;

    // Runs the active screen's update.
    void update(double dt);
    // Lets the active screen draw the top, then the bottom target.
    void draw();

    // Whether the mask bound to the action shares a bit with keys.
    bool isPressed(unsigned long keys, Keybinds::Action action) const;
    void loadLanguage(String code);

    C3D_RenderTarget* getTop() { return top; }
    C3D_RenderTarget* getBottom() { return bottom; }
    C2D_SpriteSheet const& getImageSheet() const { return images; }
    Config& getConfig() { return config; }
    Config const& getConfig() const { return config; }
    Games& getGames() { return config.getGames(); }
    Keybinds& getKeybinds() { return config.getKeybinds(); }
    Theme const& getTheme() const { return config.theme; }

    // Screen stack. popState and setState destroy the calling screen: callers return
    // at once. Clears fill the chosen targets with opaque black.
    void pushState(std::unique_ptr<State> state, bool clearTop, bool clearBottom);
    void setState(std::unique_ptr<State> state, bool clearTop, bool clearBottom);
    void popState(bool clearTop, bool clearBottom);
    size_t stateCount() const { return states.size(); }
    State* activeState() const { return states.empty() ? nullptr : states.back().get(); }

    Game(Game const&) = delete;
    Game& operator=(Game const&) = delete;

private:
    friend class SingleOf<Game>;
    Game();
    ~Game();
    void clearTargets(bool clearTop, bool clearBottom);

    C2D_SpriteSheet images = nullptr;
    Config config;
    C3D_RenderTarget* top = nullptr;
    C3D_RenderTarget* bottom = nullptr;
    std::vector<std::unique_ptr<State>> states;
};
