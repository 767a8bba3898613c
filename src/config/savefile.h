// Save files: replacing one through a temporary copy beside it, and keeping a bad one.
#pragma once

#include <cstddef>

#include "config/mpackfwd.h"

// Writes the bytes to "<path>.tmp" in the same folder, flushes and closes that, then renames
// it over the file: a crash or a full card leaves the old file or the new one, never part of
// one. False when a step fails; the file is then as it was and the temporary is removed.
bool replaceFile(char const* path, char const* data, size_t size);

// Before an undecodable file is rewritten: keeps the bytes read into the tree as
// "<path>.bad", replacing an older copy. A file that could not be read is moved there.
void keepBadCopy(char const* path, mpack_tree_t const& tree);
