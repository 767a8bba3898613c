// Shared set-up of the decoder fuzz targets: a device layer whose log goes nowhere.
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testhooks.h"

void setUpDevice() {
    char folder[] = "/tmp/blokfal-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        abort();
    }
    std::string data = std::string(folder) + "/3ds";
    mkdir(data.c_str(), 0755);
    data += "/blokfal";
    mkdir(data.c_str(), 0755);
    // Millions of decodes would otherwise fill the disk with warnings.
    if (symlink("/dev/null", (data + "/log.log").c_str()) != 0) {
        abort();
    }
    host::initForTest(folder, BLOKFAL_BUILD_ROMFS);
}

void parse(mpack_tree_t& tree, uint8_t const* data, size_t size) {
    tree.parseData(reinterpret_cast<char const*>(data), size);
}

void require(bool condition, char const* what) {
    if (!condition) {
        fprintf(stderr, "broken: %s\n", what);
        abort();
    }
}
