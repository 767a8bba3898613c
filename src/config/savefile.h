// Save files: replacing one durably through a temporary beside it, and moving a bad one aside.
#pragma once

#include <cstddef>

#include "config/mpackfwd.h"

// Writes the bytes to a temporary beside the file ("<path>.tmp", cleared first if something
// was left there; "<path>.tmp.1" or ".tmp.2" when that cannot be cleared), flushes it to the
// storage, renames it over the file and flushes the folder: a crash, a power cut or a full
// card leaves the old file or the new one, never part of one. False when a step fails (the
// file is then as it was and the temporary is removed), or when the file is held back (below).
bool replaceFile(char const* path, char const* data, size_t size);

// Saving a store: finishes the encoding in `writer` and replaces the file with it, logging
// as every store does: "Failed to encode <what>, error code <n>" or "Failed to write <path>"
// (ERROR), else "Saved <what>" (INFO). The lines name the caller's source, as the store's
// own would. False when the file was not replaced.
bool saveEncoded(char const* path, char const* what, mpack_writer_t& writer,
                 char const* sourceFile = __builtin_FILE(), int line = __builtin_LINE());

// Gives a file that could not be decoded, or not read, a further name ("<path>.bad", or
// ".bad.1" … ".bad.9" when those are taken: an earlier copy is never replaced), which needs
// no free space and works for a FIFO or a symlink too. When that fails, the file is held
// back: replaceFile refuses it for the rest of the run, so it is never overwritten. Logs the
// outcome ("Kept <what> as <name>"); true when the file was kept.
bool keepBadFile(char const* path, char const* what);
