// Games: the stored sprint records, loaded and saved on background threads ("games.mp").
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "config/mpackfwd.h"
#include "platform/thread.h"
#include "platform/types.h"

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
    // Waits (at most 30 s each) for the threads still running.
    ~Games();
    Games(Games const&) = delete;
    Games& operator=(Games const&) = delete;

    // Waits for the loader (at most 30 s), then returns the records.
    std::vector<SavedGame>& all();
    // Waits for the loader, then appends a record; does not save.
    void push(SavedGame&& game);
    // Writes the list as it is now in the background, after the previous saver has ended.
    void save();
    // Waits (at most 30 s) for a running saver: call before reordering the list.
    void waitForSave();
    bool failed() const { return loadFailed.load(); }

    // The file's value: an array of maps, without "lines" when it is 20.
    void serialize(mpack_writer_t& writer) const;
    // Appends the valid records of a parsed file to `into`; invalid ones are logged,
    // skipped and reported through `discarded`. Stops at the decoder's first error, which it
    // returns.
    static mpack_error_t decode(mpack_tree_t& tree, std::vector<SavedGame>& into, bool& discarded);

    // The running threads, or null; the program entry waits for both at exit. A handle read
    // here stays valid until the next save() or the end of Games.
    Thread getLoadThread() const { return loadThread.load(); }
    Thread getSaveThread() const { return saveThread.load(); }

private:
    struct SaveJob;

    static void loadMain(void* self);
    static void saveMain(void* job);
    void load();
    // Copies the list and starts the saver; the loader's way in, which must not wait for
    // itself.
    void startSave();
    // Clears a handle if it still names this thread; the last thing a thread does.
    void clearHandle(std::atomic<Thread>& handle, Thread const& self);
    // True when the loader has ended (or never ran).
    bool waitForLoad();

    std::vector<SavedGame> records;
    // Set while the thread may run; each thread clears its own.
    std::atomic<Thread> loadThread{nullptr};
    std::atomic<Thread> saveThread{nullptr};
    std::atomic<bool> loadFailed{false};

    // Makes starting a thread and publishing its handle one step for the thread's own clear.
    Handle lock = 0;
    // Thread records, freed only here after they have ended, so that nobody joins a freed one.
    Thread loadRecord = nullptr;
    std::vector<Thread> saveRecords;
};
