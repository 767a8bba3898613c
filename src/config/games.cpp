// Games: the stored sprint records, loaded and saved on background threads ("games.mp").
#include "config/games.h"

#include <memory>
#include <unistd.h>
#include <utility>

#include "config/mpack.h"
#include "config/savefile.h"
#include "platform/fs.h"
#include "platform/svc.h"
#include "util/log.h"

namespace {

char const* const GAMES_PATH = "sdmc:/3ds/blokfal/games.mp";
constexpr u64 WAIT_NS = 30'000'000'000ull;
constexpr size_t STACK_SIZE = 1024;
constexpr int DEFAULT_CORE = -2;

// Joinable, one priority step below the creating thread.
Thread startThread(ThreadFunc entry, void* arg) {
    s32 priority = 0;
    svcGetThreadPriority(&priority, CUR_THREAD_HANDLE);
    return threadCreate(entry, arg, STACK_SIZE, priority + 1, DEFAULT_CORE, false);
}

void encode(mpack_writer_t& writer, std::vector<SavedGame> const& records) {
    writer.startArray(uint32_t(records.size()));
    for (SavedGame const& game : records) {
        bool defaultLines = game.lines == 20;
        writer.startMap(defaultLines ? 3 : 4);
        writer.writeStr("time");
        writer.writeDouble(game.time);
        writer.writeStr("date");
        writer.writeInt(game.date);
        writer.writeStr("pps");
        writer.writeDouble(game.pps);
        if (!defaultLines) {
            writer.writeStr("lines");
            writer.writeUint(game.lines);
        }
        writer.finishMap();
    }
    writer.finishArray();
}

// The saver's work.
void writeRecords(std::vector<SavedGame> const& records) {
    mpack_writer_t writer;
    encode(writer, records);
    mpack_error_t error = writer.finish();
    if (error != mpack_ok) {
        LOG(ERROR, "Failed to encode games, error code %u", unsigned(error));
        return;
    }
    if (replaceFile(GAMES_PATH, writer.data(), writer.size())) {
        LOG(INFO, "Saved games");
    } else {
        LOG(ERROR, "Failed to write %s", GAMES_PATH);
    }
}

} // namespace

// What a saver needs: its own copy of the list, and its record to clear its handle with.
struct Games::SaveJob {
    Games& games;
    std::vector<SavedGame> records;
    Thread self = nullptr; // set under the lock
};

Games::Games() {
    svcCreateMutex(&lock, false);
    LOG(INFO, "Loading games");
    if (devAccess(GAMES_PATH, F_OK) != 0) {
        LOG(INFO, "Creating games file");
        save();
        return;
    }
    svcWaitSynchronization(lock, -1);
    loadRecord = startThread(loadMain, this);
    loadThread.store(loadRecord);
    svcReleaseMutex(lock);
    if (loadRecord == nullptr) {
        // No thread to be had: load here rather than not at all.
        load();
    }
}

Games::~Games() {
    // The program entry has waited already; a thread still running then is abandoned.
    if (loadRecord != nullptr && threadJoin(loadRecord, WAIT_NS) == 0) {
        threadFree(loadRecord);
    }
    svcWaitSynchronization(lock, -1);
    std::vector<Thread> savers = std::move(saveRecords);
    svcReleaseMutex(lock);
    for (Thread saver : savers) {
        if (threadJoin(saver, WAIT_NS) == 0) {
            threadFree(saver);
        }
    }
    svcCloseHandle(lock);
}

std::vector<SavedGame>& Games::all() {
    waitForLoad();
    return records;
}

void Games::push(SavedGame&& game) {
    waitForLoad();
    records.push_back(std::move(game));
}

void Games::save() {
    // The list is only whole once the loader is done with it.
    if (waitForLoad()) {
        // Nobody else can hold the record of an ended saver now: free them.
        svcWaitSynchronization(lock, -1);
        std::vector<Thread> running;
        for (Thread saver : saveRecords) {
            if (threadJoin(saver, 0) == 0) {
                threadFree(saver);
            } else {
                running.push_back(saver);
            }
        }
        saveRecords = std::move(running);
        svcReleaseMutex(lock);
    }
    startSave();
}

void Games::waitForSave() {
    Thread saver = saveThread.load();
    if (saver != nullptr) {
        threadJoin(saver, WAIT_NS);
    }
}

bool Games::waitForLoad() {
    return loadRecord == nullptr || threadJoin(loadRecord, WAIT_NS) == 0;
}

void Games::startSave() {
    LOG(INFO, "Saving games");
    Thread previous = saveThread.load();
    if (previous != nullptr) {
        LOG(INFO, "Waiting for previous save thread to finish...");
        threadJoin(previous, WAIT_NS);
    }

    // The saver writes this copy, so the list may change while it runs.
    auto job = std::make_unique<SaveJob>(SaveJob{*this, records});

    svcWaitSynchronization(lock, -1);
    Thread saver = startThread(saveMain, job.get());
    if (saver != nullptr) {
        job->self = saver;
        saveThread.store(saver);
        saveRecords.push_back(saver);
        job.release();
    }
    svcReleaseMutex(lock);
    if (saver == nullptr) {
        writeRecords(job->records);
    }
}

void Games::loadMain(void* self) {
    Games& games = *static_cast<Games*>(self);
    games.load();
    games.clearHandle(games.loadThread, games.loadRecord);
}

void Games::saveMain(void* arg) {
    std::unique_ptr<SaveJob> job(static_cast<SaveJob*>(arg));
    writeRecords(job->records);
    job->games.clearHandle(job->games.saveThread, job->self);
}

void Games::clearHandle(std::atomic<Thread>& handle, Thread const& self) {
    // The creator publishes the handle under the lock, so it is set by the time this runs.
    svcWaitSynchronization(lock, -1);
    Thread expected = self;
    handle.compare_exchange_strong(expected, nullptr);
    svcReleaseMutex(lock);
}

void Games::load() {
    mpack_tree_t tree;
    tree.parseFile(GAMES_PATH);
    bool discarded = false;
    mpack_error_t error = decode(tree, records, discarded);
    if (discarded) {
        LOG(WARN, "Saving due to discarded games");
        startSave();
    }
    if (error != mpack_ok) {
        LOG(ERROR, "Failed to decode games, error code %u", unsigned(error));
        keepBadCopy(GAMES_PATH, tree);
        startSave();
        loadFailed = true;
        return;
    }
    LOG(INFO, "Loaded games");
}

mpack_error_t Games::decode(mpack_tree_t& tree, std::vector<SavedGame>& into, bool& discarded) {
    mpack_node_t root = tree.root();
    size_t count = root.arrayLength();
    into.reserve(into.size() + count);
    for (size_t i = 0; i < count; ++i) {
        mpack_node_t element = root.arrayAt(i);
        SavedGame game;
        bool valid = element.type() == mpack_type_map;
        if (valid) {
            mpack_node_t date = element.mapOptional("date");
            valid = date.type() == mpack_type_uint;
            game.date = valid ? date.i64() : 0;
        }
        if (valid) {
            mpack_node_t time = element.mapOptional("time");
            valid = time.type() == mpack_type_double;
            game.time = valid ? time.doubleValue() : 0;
        }
        if (valid) {
            mpack_node_t pps = element.mapOptional("pps");
            valid = pps.type() == mpack_type_double;
            game.pps = valid ? pps.doubleValue() : 0;
        }
        if (valid) {
            mpack_node_t lines = element.mapOptional("lines");
            game.lines = lines.type() == mpack_type_uint ? lines.u16() : 20;
        }
        // A value too wide or a key given twice: nothing from here on can be trusted.
        if (tree.error() != mpack_ok) {
            break;
        }
        if (!valid) {
            LOG(WARN, "Found invalid game at index %u, discarding", unsigned(i));
            discarded = true;
            continue;
        }
        into.push_back(game);
    }
    return tree.error();
}

void Games::serialize(mpack_writer_t& writer) const {
    encode(writer, records);
}
