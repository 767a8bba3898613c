// Games: the stored sprint records, loaded and saved on background threads ("games.mp").
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/mpackfwd.h"
#include "config/records.h"
#include "config/savefile.h"
#include "platform/thread.h"
#include "platform/types.h"

class Games {
public:
    // Starts loading the records in the background (or creates the file).
    Games();
    // finish(), then releases the threads' records.
    ~Games();
    Games(Games const&) = delete;
    Games& operator=(Games const&) = delete;

    // The records as known now, in the table's order, without waiting: all of them once the
    // load has ended (and been taken in, see takeLoaded), until then only those pushed since
    // the start. The reference stays valid and follows every change.
    Records const& all();
    // Inserts a record where the table's order puts it (after its equals); does not save.
    // One pushed while the loader runs takes its place among the loaded ones.
    void push(SavedGame&& game);
    // Replaces the list, put in the table's order as a load does; does not save.
    void replace(std::vector<SavedGame> list);
    // Writes the list as it is now in the background, never waiting: after a running saver
    // (only the latest list asked for is then written), and not before the load has ended,
    // so that a list not fully loaded is never written.
    void save();
    // Waits (at most 30 s) for a running saver.
    void waitForSave();
    // The undecodable file could not be set aside: it stays, and no save replaces it.
    bool heldBack() const { return file.heldBack(); }
    bool failed() const { return loadFailed.load(); }
    // The latest save that ended could not write the file (or the file is held back): the
    // records since the last good save are not stored. False again once a save succeeds.
    bool unsaved() const { return saveFailed.load(); }

    // Main thread: takes in the loader's records once it has ended, and starts the save
    // that was held back for it. True on the one call that did.
    bool takeLoaded();
    // Waits at most timeoutNs for the loader, then takeLoaded(). True when the load has ended.
    bool waitForLoad(u64 timeoutNs);
    // Waits for the loader and the saver to end, however long that takes (a WARN line every
    // 30 s), with the held-back save in between. Main thread; nothing runs afterwards.
    void finish();

    // The file's value: an array of maps, without "lines" when it is 20.
    void serialize(mpack_writer_t& writer) const;
    // Appends the valid records of a parsed file to `into`; invalid ones are logged,
    // skipped and reported through `discarded` (and logged unless `quiet`). Stops at the
    // decoder's first error, which it returns.
    static mpack_error_t decode(mpack_tree_t& tree, std::vector<SavedGame>& into, bool& discarded,
                                bool quiet = false);

    // The running threads, or null. A handle read here stays valid until the next save() or
    // the end of Games.
    Thread getLoadThread() const { return loadThread.load(); }
    Thread getSaveThread() const { return saveThread.load(); }

private:
    static void loadMain(void* self);
    static void saveMain(void* self);
    // The loader's work: fills `loaded`, decides `rewrite`, then sets `loadDone`.
    void load();
    // Hands the list as it is now to the saver, starting one if none runs. The list's
    // chunks are shared, not copied: an insert replaces the chunk it changes.
    void startSave();
    // Clears a handle if it still names this thread; the last thing a thread does.
    void clearHandle(std::atomic<Thread>& handle, Thread self);

    // Writes a list under the lock, with every record the file holds now that is not in it:
    // another copy of the program on the same card may have saved since.
    void write(Records const& list);

    SaveFile file;

    // Main thread only.
    Records records;
    bool merged = true;      // the loader's records are in `records` (or there was none)
    bool saveWanted = false; // save() was called before that

    // Written by the loader, read by the main thread once loadDone is set.
    Records loaded;
    bool rewrite = false;
    std::atomic<bool> loadDone{true};

    // Set while the thread may run; each thread clears its own.
    std::atomic<Thread> loadThread{nullptr};
    std::atomic<Thread> saveThread{nullptr};
    std::atomic<bool> loadFailed{false};
    std::atomic<bool> saveFailed{false};

    // Guards what follows, and makes starting a thread and publishing its handle one step
    // for the thread's own clear.
    Handle lock = 0;
    // The next list for the saver to write; null when it has written the latest.
    std::shared_ptr<Records const> pending;
    bool saverRunning = false;
    // Thread records, freed only here after they have ended, so that nobody joins a freed one.
    Thread loadRecord = nullptr;
    std::vector<Thread> saveRecords;
};
