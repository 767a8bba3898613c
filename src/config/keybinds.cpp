// Keybinds: the seven in-game actions mapped to button masks, kept in "keybinds.mp".
#include "config/keybinds.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <utility>

#include "config/mpack.h"
#include "config/savefile.h"
#include "platform/fs.h"
#include "util/log.h"

namespace {

// Far above any real file: a bound on what a broken card can make us allocate.
constexpr size_t MAX_FILE_BYTES = size_t(1) << 20;
char const* const KEYBINDS_PATH = "sdmc:/3ds/blokfal/keybinds.mp";

} // namespace

Keybinds::Keybinds() : binds(defaults()), file(KEYBINDS_PATH) {
    LOG(INFO, "Loading keybinds");
    if (devAccess(KEYBINDS_PATH, F_OK) != 0) {
        LOG(INFO, "Creating keybinds file");
        save();
        return;
    }
    mpack_tree_t tree;
    tree.parseFile(KEYBINDS_PATH, MAX_FILE_BYTES);
    mpack_error_t error = decode(tree, binds);
    if (error != mpack_ok) {
        LOG(ERROR, "Failed to decode keybinds, error code %u", unsigned(error));
        // Rewritten only once the old bytes are safe.
        if (file.keepBad("the undecodable file")) {
            save();
        }
        loadFailed = true;
        return;
    }
    LOG(INFO, "Loaded keybinds");
}

mpack_error_t Keybinds::decode(mpack_tree_t& tree, Map& binds) {
    mpack_node_t root = tree.root();
    for (size_t i = 0; i < root.mapCount(); ++i) {
        mpack_node_t key = root.keyAt(i);
        mpack_node_t value = root.valueAt(i);
        if (key.type() != mpack_type_uint || value.type() != mpack_type_uint) {
            continue;
        }
        unsigned action = key.u8();
        unsigned long mask = value.u32();
        // A key or mask too wide is the error; the pairs before it stand.
        if (tree.error() != mpack_ok) {
            break;
        }
        auto it = binds.find(Action(action));
        if (it == binds.end()) {
            LOG(WARN, "Invalid action %d in saved keybinds", int(action));
            continue;
        }
        it->second = mask;
    }
    return tree.error();
}

void Keybinds::serialize(mpack_writer_t& writer) const {
    // The map's own order changes from run to run; action order keeps the file stable.
    std::vector<std::pair<Action, unsigned long>> pairs(binds.begin(), binds.end());
    std::sort(pairs.begin(), pairs.end());
    writer.startMap(uint32_t(pairs.size()));
    for (auto const& [action, mask] : pairs) {
        writer.writeUint(unsigned(action));
        writer.writeUint(uint32_t(mask));
    }
    writer.finishMap();
}

bool Keybinds::save() {
    LOG(INFO, "Saving keybinds");
    mpack_writer_t writer;
    serialize(writer);
    // The last save wins as a whole file; the lock only keeps the temporary ours.
    SaveLock lock(SaveLock::BRIEFLY);
    return file.save(lock, "keybinds", writer);
}

unsigned long Keybinds::get(Action action) const {
    auto it = binds.find(action);
    if (it == binds.end()) {
        abort();
    }
    return it->second;
}

Keybinds::Map const& Keybinds::defaults() {
    static Map const DEFAULT_BINDS = {
        {Action::LEFT, 0x20000020},      {Action::RIGHT, 0x10000010},
        {Action::ROTATE_CW, 0x2},        {Action::ROTATE_CCW, 0x800},
        {Action::SOFT_DROP, 0x80000080}, {Action::HARD_DROP, 0x40000040},
        {Action::HOLD, 0x401},
    };
    return DEFAULT_BINDS;
}
