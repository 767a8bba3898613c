// Games: the stored sprint records, loaded and saved on background threads ("games.mp").
#include "config/games.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <tuple>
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
// Far above any real file (100,000 records take about 4 MiB): a bound on what a broken
// card can make us allocate.
constexpr size_t MAX_FILE_BYTES = size_t(64) << 20;
constexpr size_t STACK_SIZE = 1024;
constexpr int DEFAULT_CORE = -2;

// Joinable, one priority step below the creating thread.
Thread startThread(ThreadFunc entry, void* arg) {
    s32 priority = 0;
    svcGetThreadPriority(&priority, CUR_THREAD_HANDLE);
    return threadCreate(entry, arg, STACK_SIZE, priority + 1, DEFAULT_CORE, false);
}

void encodeOne(mpack_writer_t& writer, SavedGame const& game) {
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

// The list with the extra records (in the table's order too) among them, each after its
// equals in the list.
void encode(mpack_writer_t& writer, Records const& list, std::vector<SavedGame> const& extra) {
    writer.startArray(uint32_t(list.size() + extra.size()));
    auto next = extra.begin();
    for (SavedGame const& game : list) {
        for (; next != extra.end() && *next < game; ++next) {
            encodeOne(writer, *next);
        }
        encodeOne(writer, game);
    }
    for (; next != extra.end(); ++next) {
        encodeOne(writer, *next);
    }
    writer.finishArray();
}

uint64_t bitsOf(double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    return v;
}

// An order in which a record is the same record only when all its fields are (the times' and
// rates' bits included); for merging, not for the table.
bool before(SavedGame const& a, SavedGame const& b) {
    auto key = [](SavedGame const& g) {
        return std::make_tuple(g.lines, bitsOf(g.time), g.date, bitsOf(g.pps));
    };
    return key(a) < key(b);
}

// The records of `stored` that the list lacks, in the table's order: each record is then
// written as often as the list or the file holds it, whichever is more. Reorders `stored`;
// what it needs beside the two is a pointer per record of the list.
std::vector<SavedGame> missingFrom(Records const& list, std::vector<SavedGame>& stored) {
    if (stored.empty()) {
        return {};
    }
    std::sort(stored.begin(), stored.end(), before);
    std::vector<SavedGame const*> mine;
    mine.reserve(list.size());
    for (SavedGame const& game : list) {
        mine.push_back(&game);
    }
    std::sort(mine.begin(), mine.end(),
              [](SavedGame const* a, SavedGame const* b) { return before(*a, *b); });
    std::vector<SavedGame> extra;
    auto m = mine.begin();
    for (SavedGame const& game : stored) {
        while (m != mine.end() && before(**m, game)) {
            ++m;
        }
        if (m != mine.end() && !before(game, **m)) {
            ++m; // the list's own copy of it
            continue;
        }
        extra.push_back(game);
    }
    std::stable_sort(extra.begin(), extra.end());
    return extra;
}

// Where decodeEach puts the valid records it finds.
struct IntoVector {
    std::vector<SavedGame>& list;
    void expect(size_t count) { list.reserve(list.size() + count); }
    void add(SavedGame const& game) { list.push_back(game); }
};

// The loader's: into the store's chunks as they fill, so the list is never held twice,
// noting whether the file had them in the table's order.
struct IntoRecords {
    Records& records;
    std::vector<SavedGame> chunk;
    bool sorted = true;
    void expect(size_t) { chunk.reserve(Records::CHUNK); }
    void add(SavedGame const& game) {
        if (!chunk.empty() ? game < chunk.back() : (!records.empty() && game < records.back())) {
            sorted = false;
        }
        chunk.push_back(game);
        if (chunk.size() == Records::CHUNK) {
            records.append(std::move(chunk));
            chunk = {};
            chunk.reserve(Records::CHUNK);
        }
    }
    void finish() { records.append(std::move(chunk)); }
};

// Hands each valid record of a parsed file to `into`; invalid ones are skipped and reported
// through `discarded` (and logged unless `quiet`). Stops at the decoder's first error, which
// it returns.
template <class Into>
mpack_error_t decodeEach(mpack_tree_t& tree, Into& into, bool& discarded, bool quiet) {
    mpack_node_t root = tree.root();
    size_t count = root.arrayLength();
    into.expect(count);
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
            if (!quiet) {
                LOG(WARN, "Found invalid game at index %u, discarding", unsigned(i));
            }
            discarded = true;
            continue;
        }
        into.add(game);
    }
    return tree.error();
}

// The live store: what a FATAL exit must wait for before the program's statics go.
std::atomic<Games*> live{nullptr};

void finishLive() {
    if (Games* games = live.load()) {
        games->finish();
    }
}

} // namespace

Games::Games() : file(GAMES_PATH) {
    svcCreateMutex(&lock, false);
    live.store(this);
    setFatalWait(finishLive);
    LOG(INFO, "Loading games");
    if (devAccess(GAMES_PATH, F_OK) != 0) {
        LOG(INFO, "Creating games file");
        save();
        return;
    }
    merged = false;
    loadDone.store(false);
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
    finish();
    Games* self = this;
    live.compare_exchange_strong(self, nullptr);
    if (loadRecord != nullptr) {
        threadFree(loadRecord);
    }
    for (Thread saver : saveRecords) {
        threadFree(saver);
    }
    svcCloseHandle(lock);
}

Records const& Games::all() {
    takeLoaded();
    return records;
}

void Games::push(SavedGame&& game) {
    takeLoaded();
    records.insert(game);
}

void Games::replace(std::vector<SavedGame> list) {
    takeLoaded();
    if (!std::is_sorted(list.begin(), list.end())) {
        std::stable_sort(list.begin(), list.end());
    }
    records = Records(std::move(list));
}

void Games::save() {
    LOG(INFO, "Saving games");
    takeLoaded();
    if (!merged) {
        // Written once the load has ended, with the loaded records.
        LOG(INFO, "Waiting for the records to load before saving");
        saveWanted = true;
        return;
    }
    startSave();
}

void Games::waitForSave() {
    Thread saver = saveThread.load();
    if (saver != nullptr) {
        threadJoin(saver, WAIT_NS);
    }
}

bool Games::takeLoaded() {
    if (merged || !loadDone.load(std::memory_order_acquire)) {
        return false;
    }
    merged = true;
    // Records pushed during the load take their places among the loaded ones (after
    // their equals), which the loader has put in the table's order.
    for (SavedGame const& game : records) {
        loaded.insert(game);
    }
    records = std::move(loaded);
    loaded = Records();
    if (rewrite || saveWanted) {
        if (!saveWanted) {
            LOG(INFO, "Saving games");
        }
        rewrite = false;
        saveWanted = false;
        startSave();
    }
    return true;
}

bool Games::waitForLoad(u64 timeoutNs) {
    if (!merged && loadRecord != nullptr) {
        threadJoin(loadRecord, timeoutNs);
    }
    takeLoaded();
    return merged;
}

void Games::finish() {
    while (!waitForLoad(WAIT_NS)) {
        LOG(WARN, "Still waiting for the records to load...");
    }
    // The saver goes on while there is a newer list; only this thread could start another.
    while (Thread saver = saveThread.load()) {
        if (threadJoin(saver, WAIT_NS) != 0) {
            LOG(WARN, "Still waiting for the records to be saved...");
        }
    }
    // A thread that has cleared its handle may still be releasing the lock: once these
    // joins return, no thread touches this store any more.
    svcWaitSynchronization(lock, -1);
    std::vector<Thread> ended = saveRecords;
    svcReleaseMutex(lock);
    ended.push_back(loadRecord);
    for (Thread thread : ended) {
        while (threadJoin(thread, WAIT_NS) != 0) {
        }
    }
}

void Games::startSave() {
    // The saver writes the list as it is now, which shares its chunks with ours: a change
    // made while it runs replaces a chunk rather than altering it.
    auto snapshot = std::make_shared<Records const>(records);

    svcWaitSynchronization(lock, -1);
    if (saverRunning) {
        // The running saver writes this one next, replacing any it has not begun.
        LOG(INFO, "Waiting for previous save thread to finish...");
        pending = std::move(snapshot);
        svcReleaseMutex(lock);
        return;
    }
    // Nobody else can hold the record of an ended saver now: free them.
    std::vector<Thread> running;
    for (Thread saver : saveRecords) {
        if (threadJoin(saver, 0) == 0) {
            threadFree(saver);
        } else {
            running.push_back(saver);
        }
    }
    saveRecords = std::move(running);
    pending = std::move(snapshot);
    Thread saver = startThread(saveMain, this);
    if (saver != nullptr) {
        saverRunning = true;
        saveThread.store(saver);
        saveRecords.push_back(saver);
    } else {
        snapshot = std::move(pending);
    }
    svcReleaseMutex(lock);
    if (saver == nullptr) {
        // No thread to be had: write here rather than not at all.
        write(*snapshot);
    }
}

void Games::loadMain(void* self) {
    Games& games = *static_cast<Games*>(self);
    games.load();
    games.clearHandle(games.loadThread, threadGetCurrent());
}

void Games::saveMain(void* self) {
    Games& games = *static_cast<Games*>(self);
    for (;;) {
        svcWaitSynchronization(games.lock, -1);
        std::shared_ptr<Records const> job = std::move(games.pending);
        if (!job) {
            games.saverRunning = false;
            Thread expected = threadGetCurrent();
            games.saveThread.compare_exchange_strong(expected, nullptr);
            svcReleaseMutex(games.lock);
            return;
        }
        svcReleaseMutex(games.lock);
        games.write(*job);
    }
}

void Games::clearHandle(std::atomic<Thread>& handle, Thread self) {
    // The creator publishes the handle under the lock, so it is set by the time this runs.
    svcWaitSynchronization(lock, -1);
    Thread expected = self;
    handle.compare_exchange_strong(expected, nullptr);
    svcReleaseMutex(lock);
}

void Games::load() {
    bool discarded = false;
    mpack_error_t error;
    bool sorted;
    {
        mpack_tree_t tree;
        tree.parseFile(GAMES_PATH, MAX_FILE_BYTES);
        IntoRecords sink{loaded, {}};
        error = decodeEach(tree, sink, discarded, false);
        sink.finish();
        sorted = sink.sorted;
    }
    // One sort here, so that the table finds the list in order (files written since
    // are).
    if (!sorted) {
        std::vector<SavedGame> list(loaded.begin(), loaded.end());
        loaded = Records();
        std::stable_sort(list.begin(), list.end());
        loaded = Records(std::move(list));
    }
    if (discarded) {
        LOG(WARN, "Saving due to discarded games");
    }
    if (error != mpack_ok) {
        LOG(ERROR, "Failed to decode games, error code %u", unsigned(error));
        loadFailed = true;
    } else {
        LOG(INFO, "Loaded games");
    }
    // The file as it was is kept before anything replaces it; if it cannot be, it stays.
    if (discarded || error != mpack_ok) {
        rewrite = file.keepBad(error != mpack_ok ? "the undecodable file"
                                                 : "the file with discarded games");
    }
    loadDone.store(true, std::memory_order_release);
}

mpack_error_t Games::decode(mpack_tree_t& tree, std::vector<SavedGame>& into, bool& discarded,
                            bool quiet) {
    IntoVector sink{into};
    return decodeEach(tree, sink, discarded, quiet);
}

void Games::write(Records const& list) {
    // On the saver's thread (or, with no thread to be had, at the start): it may wait.
    SaveLock held(SaveLock::FOREVER);
    // What the file holds now that the list lacks: its valid records, as far as it decodes (a
    // file that does not was kept aside at the start, or is no business of this save's).
    std::vector<SavedGame> extra;
    if (devAccess(GAMES_PATH, F_OK) == 0) {
        std::vector<SavedGame> stored;
        {
            mpack_tree_t tree;
            tree.parseFile(GAMES_PATH, MAX_FILE_BYTES);
            bool discarded = false;
            decode(tree, stored, discarded, true);
        }
        extra = missingFrom(list, stored);
    }
    mpack_writer_t writer;
    encode(writer, list, extra);
    saveFailed.store(!file.save(held, "games", writer));
}

void Games::serialize(mpack_writer_t& writer) const {
    encode(writer, records, {});
}
