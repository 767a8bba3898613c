// SaveLock: the lock beside the saves that copies of the program sharing one card take in turn.
#pragma once

class SaveLock {
public:
    // How long to wait for another holder: the records saver, on its own thread, as long as it
    // takes; a save on the main thread a bounded time, so that a stuck copy of the program
    // cannot freeze this one; a clean-up not at all.
    enum Wait { FOREVER = -1, NOT = 0, BRIEFLY = 2000 };
    // Takes the lock file "sdmc:/3ds/blokfal/saves.lock" (made when missing). Without a lock
    // to be had in time (held elsewhere, a card that takes no new file, something else under
    // the name) held() is false, and a save goes on as it would alone.
    explicit SaveLock(Wait wait);
    ~SaveLock();
    SaveLock(SaveLock const&) = delete;
    SaveLock& operator=(SaveLock const&) = delete;

    bool held() const { return handle >= 0; }

private:
    int handle = -1;
};
