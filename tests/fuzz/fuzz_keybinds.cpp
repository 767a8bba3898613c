// Fuzzes the key bindings decoder: any bytes decode without harm, and what was decoded
// survives a save and a second read unchanged.
#include <cstddef>
#include <cstdint>

#include "config/keybinds.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    mpack_tree_t tree;
    parse(tree, data, size);
    Keybinds::Map binds = Keybinds::defaults();
    mpack_error_t error = Keybinds::decode(tree, binds);
    require(error == tree.error(), "the decoder's error is the tree's");
    require(binds.size() == Keybinds::ACTION_COUNT, "every action stays bound");

    // Round trip through a Keybinds holding the decoded bindings.
    static Keybinds* keybinds = new Keybinds;
    keybinds->all() = binds;
    mpack_writer_t writer;
    keybinds->serialize(writer);
    require(writer.finish() == mpack_ok, "the bindings encode");
    mpack_tree_t again;
    again.parseData(writer.data(), writer.size());
    Keybinds::Map reread = Keybinds::defaults();
    for (auto& [action, mask] : reread) {
        mask = 0;
    }
    require(Keybinds::decode(again, reread) == mpack_ok, "the encoding decodes");
    require(reread == binds, "the encoding decodes to the same bindings");
    return 0;
}
