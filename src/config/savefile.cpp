// Save files: replacing one through a temporary copy beside it, and keeping a bad one.
#include "config/savefile.h"

#include <cstdio>

#include "config/mpack.h"
#include "platform/fs.h"
#include "util/log.h"
#include "util/string.h"

namespace {

String withSuffix(char const* path, char const* suffix) {
    return String(sdscatfmt(sdsempty(), "%s%s", path, suffix));
}

} // namespace

bool replaceFile(char const* path, char const* data, size_t size) {
    String temporary = withSuffix(path, ".tmp");
    FILE* file = devFopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = size == 0 || fwrite(data, 1, size, file) == size;
    written = fflush(file) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written || devRename(temporary.c_str(), path) != 0) {
        devRemove(temporary.c_str());
        return false;
    }
    return true;
}

void keepBadCopy(char const* path, mpack_tree_t const& tree) {
    String bad = withSuffix(path, ".bad");
    bool kept = tree.error() == mpack_error_io ? devRename(path, bad.c_str()) == 0
                                               : replaceFile(bad.c_str(), tree.data(), tree.size());
    if (kept) {
        LOG(INFO, "Kept the undecodable file as %s", bad.c_str());
    } else {
        LOG(ERROR, "Failed to write %s", bad.c_str());
    }
}
