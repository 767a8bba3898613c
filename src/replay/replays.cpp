// Replays: naming, writing, reading and listing the replay files.
#include "replay/replays.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <vector>

#include "config/mpack.h"
#include "config/savefile.h"
#include "platform/fs.h"
#include "util/log.h"
#include "util/sds.h"

namespace {

// Both directions rest on this format: pathOf finds a file by it, and index() formats a parsed
// name again to test it. A date of 1700000000 with 40 lines gives "1700000000-40.mp"; with another
// format, files already written would no longer be found.
String nameOf(SavedGame const& record) {
    return String(sdscatprintf(sdsempty(), "%lld-%u.mp", static_cast<long long>(record.date),
                               unsigned(record.lines)));
}

// The folder, below the data folder the log has made.
void makeFolder() {
    FS_Archive sdmc = 0;
    if (R_FAILED(FSUSER_OpenArchive(&sdmc, ARCHIVE_SDMC, fsMakePath(PATH_EMPTY, "")))) {
        return;
    }
    // The folder of FOLDER without its "sdmc:", since the archive opened above already stands for
    // the card; the two must change together.
    char const* const path = "/3ds/blokfal/replays/";
    Handle handle = 0;
    // Opening serves only as a test of existence, so the handle is closed at once.
    if (R_SUCCEEDED(FSUSER_OpenDirectory(&handle, sdmc, fsMakePath(PATH_ASCII, path)))) {
        FSDIR_Close(handle);
    } else {
        LOG(INFO, "Creating replays dir");
        FSUSER_CreateDirectory(sdmc, fsMakePath(PATH_ASCII, path), 0);
    }
    FSUSER_CloseArchive(sdmc);
}

// Compares bits, not values: 0.0 and -0.0 differ here, while a NaN equals a copy of itself.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

String Replays::pathOf(SavedGame const& record) {
    String const name = nameOf(record);
    return String(sdscatfmt(sdsempty(), "%s%S", FOLDER, name.raw()));
}

bool Replays::save(Replay const& replay) {
    String const path = pathOf(replay.record);
    LOG(INFO, "Saving replay %s", path.c_str());
    mpack_writer_t writer;
    replay.encode(writer);
    // Must come before the write, as the temporary file goes into this folder too.
    makeFolder();
    SaveFile file(path.c_str());
    // Taken once the replay is encoded, so the lock is not held during that work.
    SaveLock lock(SaveLock::BRIEFLY);
    return file.save(lock, "replay", writer);
}

Replay::Decoded Replays::load(SavedGame const& record, Replay& out, String& why) {
    String const path = pathOf(record);
    std::vector<char> bytes;
    if (devReadFile(path.c_str(), Replay::MAX_FILE_SIZE, bytes) != 0) {
        why = String(errno == EFBIG    ? "it is larger than any replay"
                     : errno == EINVAL ? "it is not a regular file"
                                       : std::strerror(errno));
        return Replay::Decoded::MALFORMED;
    }
    Replay::Decoded const decoded = Replay::decode(bytes.data(), bytes.size(), out, why);
    // The name carries only date and lines, so a record with the same two but another time has the
    // same path; the time tells them apart. On this refusal `out` already holds the other replay,
    // so callers must go by the result.
    if (decoded == Replay::Decoded::OK &&
        (!sameBits(out.record.time, record.time) || out.record.date != record.date ||
         out.record.lines != record.lines)) {
        why = String("it is the replay of another record");
        return Replay::Decoded::MALFORMED;
    }
    return decoded;
}

Replays::Index Replays::index() {
    Index index;
    DIR* dir = devOpendir(FOLDER);
    if (dir == nullptr) {
        return index;
    }
    while (dirent* entry = readdir(dir)) {
        // Only a name nameOf gives (no leading zeros, no other ending) is a record's file.
        char* end = nullptr;
        long long const date = std::strtoll(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '-') {
            continue;
        }
        unsigned long const lines = std::strtoul(end + 1, nullptr, 10);
        // Tested before the cast to 16 bits, which would turn 65576 into 40.
        if (lines > UINT16_MAX) {
            continue;
        }
        SavedGame key;
        key.date = static_cast<int64_t>(date);
        key.lines = static_cast<uint16_t>(lines);
        // The parse alone is too lenient: "007-40.mp" and "7-40.mp.tmp" both read as 7 and 40, but
        // neither equals the "7-40.mp" formatted from them.
        if (nameOf(key) == String(static_cast<char const*>(entry->d_name))) {
            index.records.emplace(key.date, key.lines);
        }
    }
    closedir(dir);
    return index;
}

void Replays::removeStale() {
    DIR* dir = devOpendir(FOLDER);
    if (dir == nullptr) {
        return;
    }
    std::vector<String> stale;
    while (dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        // The lock holder's names only: one with a run's number may be a live save's that
        // went on without the lock.
        for (std::string_view suffix : {".mp.tmp", ".mp.tmp.1", ".mp.tmp.2"}) {
            // The longer size demands something before the suffix. A name ending in ".mp.tmp.1234"
            // matches none of the three and stays.
            if (name.size() > suffix.size() && name.ends_with(suffix)) {
                stale.emplace_back(sdscatfmt(sdsempty(), "%s%s", FOLDER, entry->d_name));
                break;
            }
        }
    }
    closedir(dir);
    if (stale.empty()) {
        return; // nothing written, not even the lock file
    }
    // A temporary whose save is running has the lock held; once this holds it, none is.
    SaveLock lock(SaveLock::NOT);
    if (!lock.held()) {
        return;
    }
    for (String const& path : stale) {
        // The list was read before the lock was taken, so a file may be gone by now; a failed
        // removal is passed over.
        if (devRemove(path.c_str()) == 0) {
            LOG(INFO, "Removed %s, left by a run that was stopped", path.c_str());
        }
    }
}

// True promises only a file of that name when the index was read; load can still refuse it, as it
// also compares the time.
bool Replays::Index::has(SavedGame const& record) const {
    return records.contains(std::pair<int64_t, uint16_t>(record.date, record.lines));
}
