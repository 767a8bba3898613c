// The program's single objects (the log, the game, the sound, the block sheet), and starting
// them over: for in-process tests, each on an SD folder of its own, which must find what a
// fresh program finds. Nothing in the game itself starts over.
#pragma once

#include <new>

// A single object of a kind, kept apart from the rest so that the program can end it and
// build it anew. Declared as a function's static, it builds its object at the first call and
// destroys it at exit as a static of that type would (after every object built later).
class Single {
public:
    // Ends every single object now, the latest built first; each is built anew at its next
    // use. Never while another thread uses one of them.
    static void startOverAll();

protected:
    Single() = default;
    ~Single() = default;
    // Joins the list of single objects; once, when the first object is built, so that they
    // end in the order exit destroys them.
    void enlist();
    Single(Single const&) = delete;
    Single& operator=(Single const&) = delete;

private:
    virtual void end() = 0;
    Single* next = nullptr;
};

// The single T, whose constructor and destructor it may call (T befriends it).
template <typename T>
class SingleOf final : Single {
public:
    SingleOf() {
        build();
        enlist();
    }
    ~SingleOf() { end(); }
    // The object, built anew when the program started over since.
    T& get() {
        if (!alive) {
            build();
        }
        return *std::launder(reinterpret_cast<T*>(storage));
    }

private:
    void build() {
        new (storage) T();
        alive = true;
    }
    void end() override {
        if (alive) {
            alive = false;
            std::launder(reinterpret_cast<T*>(storage))->~T();
        }
    }

    alignas(T) unsigned char storage[sizeof(T)];
    bool alive = false;
};
