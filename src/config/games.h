// Games: the stored sprint records, loaded and saved on background threads ("games.mp").
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/thread.h"

struct SavedGame {
    double time = 0;
    double pps = 0;
    int64_t date = 0;
    uint16_t lines = 20;

    // By goal, then by time.
    bool operator<(SavedGame const& other) const {
        return lines < other.lines || (lines == other.lines && time < other.time);
    }
};

class Games {
public:
    // Starts loading the records in the background (or creates the file).
    Games();
    ~Games();
    Games(Games const&) = delete;
    Games& operator=(Games const&) = delete;

    // Waits for the loader (at most 30 s), then returns the records.
    std::vector<SavedGame>& all();
    // Appends a record; does not save.
    void push(SavedGame&& game);
    // Writes the whole list in the background.
    void save();
    bool failed() const { return loadFailed.load(); }

    // The running threads, or null; the program entry waits for both at exit.
    Thread getLoadThread() const { return loadThread.load(); }
    Thread getSaveThread() const { return saveThread.load(); }

private:
    std::vector<SavedGame> records;
    std::atomic<Thread> loadThread{nullptr};
    std::atomic<Thread> saveThread{nullptr};
    std::atomic<bool> loadFailed{false};
};
