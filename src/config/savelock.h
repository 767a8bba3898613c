// SaveLock: the lock beside the saves that copies of the program sharing one card take in turn.
#pragma once

class SaveLock {
public:
    // Waits for the lock file "sdmc:/3ds/blokfal/saves.lock" (made when missing), unless
    // `wait` is false. Without a lock to be had (a card that takes no new file, something
    // else under the name) held() is false and the saves go on as they would alone.
    explicit SaveLock(bool wait = true);
    ~SaveLock();
    SaveLock(SaveLock const&) = delete;
    SaveLock& operator=(SaveLock const&) = delete;

    bool held() const { return handle >= 0; }

private:
    int handle = -1;
};
