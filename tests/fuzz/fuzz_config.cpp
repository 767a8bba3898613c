// Fuzzes the settings decoder: any bytes decode without harm, and what was decoded survives
// an encoding and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config.h"
#include "fuzz_support.h"

namespace {

bool same(BaseConfig const& a, BaseConfig const& b) {
    return a.das == b.das && a.arr == b.arr && a.dropTimer == b.dropTimer &&
           a.useTextures == b.useTextures && a.language == b.language;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    mpack_tree_t tree;
    parse(tree, data, size);
    BaseConfig decoded;
    mpack_error_t error = Config::decode(tree, decoded);
    require(error == tree.error(), "the decoder's error is the tree's");

    // Encode through a Config holding the decoded values; read back into other defaults.
    static Config* config = new Config;
    static_cast<BaseConfig&>(*config) = decoded;
    mpack_writer_t writer;
    config->serialize(writer);
    require(writer.finish() == mpack_ok, "the settings encode");
    mpack_tree_t again;
    again.parseData(writer.data(), writer.size());
    BaseConfig reread;
    reread.das = 1;
    reread.useTextures = !decoded.useTextures;
    reread.language = String("zz");
    require(Config::decode(again, reread) == mpack_ok, "the encoding decodes");
    require(same(reread, decoded), "the encoding decodes to the same settings");
    return 0;
}
