// Fuzzes the records decoder: any bytes decode without harm, and the records kept survive an
// encoding and a second read bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "config/games.h"
#include "fuzz_support.h"

namespace {

bool same(SavedGame const& a, SavedGame const& b) {
    // Bit for bit, so that NaNs compare too.
    return std::memcmp(&a.time, &b.time, sizeof a.time) == 0 &&
           std::memcmp(&a.pps, &b.pps, sizeof a.pps) == 0 && a.date == b.date && a.lines == b.lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    mpack_tree_t tree;
    parse(tree, data, size);
    std::vector<SavedGame> records;
    bool discarded = false;
    mpack_error_t error = Games::decode(tree, records, discarded);
    require(error == tree.error(), "the decoder's error is the tree's");

    // Encode through the Games store holding the records kept (in the table's order).
    static Games* games = new Games;
    games->replace(records);
    Records const& list = games->all();
    require(list.size() == records.size(), "the store holds every record kept");
    mpack_writer_t writer;
    games->serialize(writer);
    require(writer.finish() == mpack_ok, "the records encode");
    mpack_tree_t again;
    again.parseData(writer.data(), writer.size());
    std::vector<SavedGame> reread;
    bool dropped = false;
    require(Games::decode(again, reread, dropped) == mpack_ok, "the encoding decodes");
    require(!dropped && reread.size() == list.size(), "every record kept reads back");
    size_t i = 0;
    for (SavedGame const& game : list) {
        require(same(reread[i++], game), "a record reads back the same");
    }
    return 0;
}
