// SaveFile: one save file, replaced durably through a temporary beside it, and a bad one moved
// aside; each store has its own.
#pragma once

#include <atomic>
#include <cstddef>

#include "config/mpackfwd.h"
#include "config/savelock.h"
#include "util/string.h"

class SaveFile {
public:
    // The file at a device path.
    explicit SaveFile(char const* path);
    SaveFile(SaveFile const&) = delete;
    SaveFile& operator=(SaveFile const&) = delete;

    char const* path() const { return name.c_str(); }

    // Writes the bytes to a temporary beside the file ("<path>.tmp", cleared first if something
    // was left there; "<path>.tmp.1" or ".tmp.2" when that cannot be cleared), flushes it to the
    // storage, renames it over the file and flushes the folder: a crash, a power cut or a full
    // card leaves the old file or the new one, never part of one. The lock makes the temporary
    // this process's alone while it is written; without the lock (not had in time) the
    // temporary's name carries this run's number instead ("<path>.<n>.tmp"). False when a step
    // fails (the file is then as it was and the temporary is removed), or when the file is held
    // back (below).
    bool replace(SaveLock const& lock, char const* data, size_t size);

    // Saving a store: finishes the encoding in `writer` and replaces the file with it, logging
    // as every store does: "Failed to encode <what>, error code <n>" or "Failed to write <path>"
    // (ERROR), else "Saved <what>" (INFO). The lines name the caller's source, as the store's
    // own would. False when the file was not replaced.
    bool save(SaveLock const& lock, char const* what, mpack_writer_t& writer,
              char const* sourceFile = __builtin_FILE(), int line = __builtin_LINE());

    // Gives a file that could not be decoded, or not read, a further name ("<path>.bad", or
    // ".bad.1", ".bad.2" … for the first that is free: an earlier copy is never replaced),
    // which needs no free space and works for a FIFO or a symlink too. When that fails, the
    // file is held back: replace refuses it from then on, so it is never overwritten. Logs the
    // outcome ("Kept <what> as <name>"); true when the file was kept.
    bool keepBad(char const* what);
    // keepBad failed for this file.
    bool heldBack() const { return held.load(); }

private:
    String name;
    std::atomic<bool> held{false};
};
