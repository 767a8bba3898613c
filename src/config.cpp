// Config: the persisted settings ("config.mp"), owning the other stores.
#include "config.h"

#include <cstring>
#include <unistd.h>

#include "config/mpack.h"
#include "config/savefile.h"
#include "platform/fs.h"
#include "util/log.h"

namespace {

// Far above any real file: a bound on what a broken card can make us allocate.
constexpr size_t MAX_FILE_BYTES = size_t(1) << 20;
char const* const CONFIG_PATH = "sdmc:/3ds/blokfal/config.mp";

// Logs the attempt; the member's value node when it has the wanted type, else a WARN.
bool member(mpack_node_t root, char const* name, mpack_type_t wanted, mpack_node_t& value) {
    LOG(INFO, "Setting config member %s", name);
    value = root.mapOptional(StringView(name, strlen(name)));
    if (value.type() == wanted) {
        return true;
    }
    LOG(WARN, "Failed to set config member %s; using default", name);
    return false;
}

} // namespace

// games logs first and so creates the log and the data directory.
Config::Config() : file(CONFIG_PATH) {
    romfsMount(nullptr);
    if (devAccess(CONFIG_PATH, F_OK) != 0) {
        LOG(INFO, "Creating config file");
        save();
    } else {
        mpack_tree_t tree;
        tree.parseFile(CONFIG_PATH, MAX_FILE_BYTES);
        mpack_error_t error = decode(tree, *this);
        if (error != mpack_ok) {
            LOG(ERROR, "Failed to decode config, error code %u", unsigned(error));
            // Rewritten only once the old bytes are safe.
            if (file.keepBad("the undecodable file")) {
                save();
            }
            loadFailed = true;
        } else {
            LOG(INFO, "Loaded config");
        }
    }
    l10n.loadLanguage(language);
}

Config::~Config() {
    romfsUnmount(nullptr);
}

mpack_error_t Config::decode(mpack_tree_t& tree, BaseConfig& into) {
    mpack_node_t root = tree.root();
    mpack_node_t value = root;
    // A number too wide for 16 bits is the decoder's error and reads as 0.
    if (member(root, "das", mpack_type_uint, value)) {
        into.das = value.u16();
    }
    if (member(root, "arr", mpack_type_uint, value)) {
        into.arr = value.u16();
    }
    if (member(root, "dropTimer", mpack_type_uint, value)) {
        into.dropTimer = value.u16();
    }
    if (member(root, "useTextures", mpack_type_bool, value)) {
        into.useTextures = value.boolValue();
    }
    if (member(root, "language", mpack_type_str, value)) {
        into.language = String(value.strData(), unsigned(value.strLength()));
    }
    return tree.error();
}

void Config::serialize(mpack_writer_t& writer) const {
    writer.startMap(5);
    writer.writeStr("das");
    writer.writeUint(das);
    writer.writeStr("arr");
    writer.writeUint(arr);
    writer.writeStr("dropTimer");
    writer.writeUint(dropTimer);
    writer.writeStr("useTextures");
    writer.writeBool(useTextures);
    writer.writeStr("language");
    writer.writeStr(language);
    writer.finishMap();
}

bool Config::save() {
    LOG(INFO, "Saving config");
    mpack_writer_t writer;
    serialize(writer);
    // The last save wins as a whole file; the lock only keeps the temporary ours.
    SaveLock lock(SaveLock::BRIEFLY);
    return file.save(lock, "config", writer);
}
