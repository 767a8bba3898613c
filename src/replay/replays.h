// Replays: the replay files beside the records, one per record ("sdmc:/3ds/blokfal/replays/").
#pragma once

#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <utility>

#include "config/games.h"
#include "replay/replay.h"
#include "util/string.h"

class Replays {
public:
    static constexpr char const* FOLDER = "sdmc:/3ds/blokfal/replays/";

    // The record's file: "<folder><date>-<lines>.mp", found again from the record alone.
    static String pathOf(SavedGame const& record);
    // Writes the replay of its record through a temporary file. False (with an ERROR line)
    // when it could not be written; an older file of that name is then left as it was.
    static bool save(Replay const& replay);
    // Reads the replay of a record (at most Replay::MAX_FILE_SIZE bytes). MALFORMED, with a
    // reason, also for a file that cannot be read or that belongs to another record.
    static Replay::Decoded load(SavedGame const& record, Replay& out, String& why);

    // The records whose replay files are present, read from the folder once; a look-up
    // formats nothing.
    class Index {
    public:
        bool has(SavedGame const& record) const;

    private:
        friend class Replays;
        // (date, lines) of each file named as pathOf names one.
        absl::flat_hash_set<std::pair<int64_t, uint16_t>> records;
    };
    static Index index();

    // Removes the temporaries ("*.mp.tmp", "*.mp.tmp.1", "*.mp.tmp.2") that runs ended by a kill
    // left in the folder. Only when the save lock is free at once: then no save is writing one.
    static void removeStale();
};
