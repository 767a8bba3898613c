// SaveLock: an advisory lock on a file beside the saves. Whoever holds it is the only one
// writing a save or a temporary, so what it finds under a temporary's name was left by a
// run that ended, and what it reads is what the others last wrote.
#include "config/savelock.h"

#include "platform/fs.h"

namespace {

char const* const LOCK_PATH = "sdmc:/3ds/blokfal/saves.lock";

} // namespace

SaveLock::SaveLock(Wait wait) : handle(devLock(LOCK_PATH, int(wait))) {}

SaveLock::~SaveLock() {
    devUnlock(handle);
}
