// MessagePack for the save files: mpack's writer and node tree on top of msgpack-c.
#include "config/mpack.h"

#include <cstdio>
#include <cstring>

#include "platform/fs.h"

namespace {

// msgpack-c keeps at most this many compounds open at once.
constexpr unsigned MAX_DEPTH = 32;

// Most significant byte first, as MessagePack stores lengths: the bytes 01 02 give (1 << 8) | 2 =
// 258. The caller must already know that count bytes are there, and more than 8 would push the
// first ones out of the value.
uint64_t bigEndian(uint8_t const* p, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// One pass over the encoded items before msgpack-c builds its objects. msgpack-c
// allocates a compound's elements when it meets the header, so a few corrupt bytes
// could ask for gigabytes; it also reports a signed form holding a non-negative value
// as an unsigned integer. So: every compound must fit in what is left of the input, the
// value must end exactly at the end, and the item numbers (in pre-order) of the signed
// forms holding non-negative values are collected.
mpack_error_t scan(uint8_t const* p, size_t size, std::vector<uint64_t>& signedForms) {
    if (size == 0) {
        return mpack_error_invalid;
    }
    uint64_t remaining[MAX_DEPTH]; // items still to come in each open compound
    unsigned depth = 0;
    size_t pos = 0;
    // Pre-order number of the item being read: the root is 0, a compound comes before its
    // contents. markSigned has to count in exactly the same way, or it would retype the wrong
    // objects.
    uint64_t item = 0;
    do {
        if (pos >= size) {
            return mpack_error_invalid;
        }
        uint8_t const format = p[pos++];
        uint64_t payload = 0;  // bytes after the header
        uint64_t children = 0; // items inside a compound
        bool compound = false;
        size_t lengthBytes = 0; // size of a length field that follows the format byte
        bool lengthCountsPairs = false;

        // The value sits in the format byte itself, so there is no payload. The negative ones,
        // 0xe0 and up, hold only negative values and so never need an entry in signedForms.
        if (format <= 0x7f || format >= 0xe0) {
            // fixint
        } else if (format <= 0x8f) {
            compound = true;
            // The low four bits count pairs, and a pair is two items: 0x83 announces 3 pairs, so 6
            // children.
            children = 2u * (format & 0x0f);
        } else if (format <= 0x9f) {
            compound = true;
            children = format & 0x0f;
        } else if (format <= 0xbf) {
            payload = format & 0x1f;
        } else {
            switch (format) {
            case 0xc0: // nil
            case 0xc2: // false
            case 0xc3: // true
                break;
            case 0xc4: // bin 8
            case 0xd9: // str 8
                lengthBytes = 1;
                break;
            case 0xc5:
            case 0xda:
                lengthBytes = 2;
                break;
            case 0xc6:
            case 0xdb:
                lengthBytes = 4;
                break;
            case 0xc7: // ext 8, 16, 32, fixext 1..16: mpack is built without extensions
            case 0xc8:
            case 0xc9:
            case 0xd4:
            case 0xd5:
            case 0xd6:
            case 0xd7:
            case 0xd8:
                return mpack_error_unsupported;
            case 0xca: // float 32
                payload = 4;
                break;
            case 0xcb: // float 64
                payload = 8;
                break;
            case 0xcc: // uint 8..64
            case 0xcd:
            case 0xce:
            case 0xcf:
                // The width doubles with each format: 0xcc has 1 byte, 0xcd has 2, 0xce has 4,
                // 0xcf has 8.
                payload = size_t(1) << (format - 0xcc);
                break;
            case 0xd0: // int 8..64
            case 0xd1:
            case 0xd2:
            case 0xd3:
                payload = size_t(1) << (format - 0xd0);
                // The payload's first byte is its most significant, so its top bit is the sign: d0
                // 05 is recorded, d0 fb (-5) is not. The pos test only guards this read; a payload
                // cut short is refused by the size check further down. item has not been advanced
                // yet, so it is still this item's own number.
                if (pos < size && (p[pos] & 0x80) == 0) {
                    signedForms.push_back(item);
                }
                break;
            case 0xdc: // array 16, 32
            case 0xdd:
                compound = true;
                lengthBytes = format == 0xdc ? 2 : 4;
                break;
            case 0xde: // map 16, 32
            case 0xdf:
                compound = true;
                lengthBytes = format == 0xde ? 2 : 4;
                lengthCountsPairs = true;
                break;
            default: // 0xc1, never used
                return mpack_error_invalid;
            }
        }
        if (lengthBytes > 0) {
            // pos never exceeds size, so the subtraction cannot wrap. Testing pos + length against
            // size instead could overflow with a huge length.
            if (size - pos < lengthBytes) {
                return mpack_error_invalid;
            }
            uint64_t length = bigEndian(p + pos, lengthBytes);
            pos += lengthBytes;
            if (compound) {
                // A length has at most 32 bits, so doubling it in 64 bits cannot overflow.
                children = lengthCountsPairs ? 2 * length : length;
            } else {
                payload = length;
            }
        }
        if (size - pos < payload) {
            return mpack_error_invalid;
        }
        pos += payload;
        // Counted before any child is read, which is what makes the numbering pre-order.
        ++item;

        if (compound) {
            // Keeps the push into remaining within its bounds. The test comes before the look at
            // children, so a compound inside 32 open ones is refused even when it is empty.
            if (depth == MAX_DEPTH) {
                return mpack_error_too_big;
            }
            // Every item takes at least one byte.
            if (children > size - pos) {
                // For example, dd ff ff ff ff with nothing after it claims 4294967295 elements and
                // stops here, before msgpack-c would allocate for them.
                return mpack_error_invalid;
            }
            if (children > 0) {
                // The parent's count is left alone for now: this compound counts as one finished
                // item there only when its last child ends. An empty compound skips this and is
                // finished at once.
                remaining[depth++] = children;
                continue;
            }
        }
        // An item ended: close the compounds it completes.
        while (depth > 0 && --remaining[depth - 1] == 0) {
            // The closed compound was itself an item of the one around it, so the loop goes round
            // again to count it there. In 92 91 01 02, the byte 01 takes the inner array from 1 to
            // 0 and closes it, then takes the outer one from 2 to 1, where the loop stops.
            --depth;
        }
    } while (depth > 0);
    return pos == size ? mpack_ok : mpack_error_invalid;
}

// Retypes the signed forms found by scan, so that they read as mpack's int type.
void markSigned(msgpack_object& object, uint64_t& item, std::vector<uint64_t> const& signedForms,
                size_t& next) {
    // With nothing left to retype, the walk ends early. item then stops counting, which does no
    // harm because it is only compared with entries still to come.
    if (next == signedForms.size()) {
        return;
    }
    // scan appends the numbers in ascending order, so one position in the list is enough and no
    // search is needed.
    if (signedForms[next] == item) {
        // The value fits in 63 bits, so i64 holds the same bits as u64.
        object.type = MSGPACK_OBJECT_NEGATIVE_INTEGER;
        ++next;
    }
    ++item;
    if (object.type == MSGPACK_OBJECT_ARRAY) {
        for (uint32_t i = 0; i < object.via.array.size; ++i) {
            markSigned(object.via.array.ptr[i], item, signedForms, next);
        }
    } else if (object.type == MSGPACK_OBJECT_MAP) {
        for (uint32_t i = 0; i < object.via.map.size; ++i) {
            // Key before value, the order in which they are encoded and scan numbered them;
            // swapping the two calls would shift the numbers.
            markSigned(object.via.map.ptr[i].key, item, signedForms, next);
            markSigned(object.via.map.ptr[i].val, item, signedForms, next);
        }
    }
}

} // namespace

// ---- writer ----

mpack_writer_t::mpack_writer_t() {
    msgpack_sbuffer_init(&buffer);
    // The packer keeps the address of buffer, so the writer must stay where it was constructed.
    msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
}

mpack_writer_t::~mpack_writer_t() {
    msgpack_sbuffer_destroy(&buffer);
}

void mpack_writer_t::flagError(mpack_error_t error) {
    if (err == mpack_ok) {
        err = error;
    }
}

void mpack_writer_t::check(int packResult) {
    // The buffer's only failure is a failed allocation.
    if (packResult != 0) {
        flagError(mpack_error_memory);
    }
}

// Gate that each start and write method passes before packing. It refuses once an error is set and
// charges one item to the innermost open compound: after startMap(2) there is room for 4 items,
// and a fifth is flagged instead of written. Outside any compound there is nothing to charge.
bool mpack_writer_t::element() {
    if (err != mpack_ok) {
        return false;
    }
    if (!open.empty()) {
        if (open.back().remaining == 0) {
            flagError(mpack_error_bug);
            return false;
        }
        --open.back().remaining;
    }
    return true;
}

void mpack_writer_t::startMap(uint32_t pairs) {
    if (element()) {
        check(msgpack_pack_map(&packer, pairs));
        // Pushed only after element() has charged the map to its parent; pushed earlier, the map
        // would be charged to itself. The cast comes before the doubling, so a pair count above
        // 2^31 does not wrap.
        open.push_back({true, 2 * uint64_t(pairs)});
    }
}

void mpack_writer_t::startArray(uint32_t elements) {
    if (element()) {
        check(msgpack_pack_array(&packer, elements));
        open.push_back({false, elements});
    }
}

void mpack_writer_t::finishMap() {
    if (err != mpack_ok) {
        return;
    }
    // Nothing is written here, since MessagePack has no end marker: the header already fixed the
    // count. This catches a map left short, a finish without a start, and a finishMap that meets
    // an open array.
    if (open.empty() || !open.back().map || open.back().remaining != 0) {
        flagError(mpack_error_bug);
        return;
    }
    open.pop_back();
}

void mpack_writer_t::finishArray() {
    if (err != mpack_ok) {
        return;
    }
    if (open.empty() || open.back().map || open.back().remaining != 0) {
        flagError(mpack_error_bug);
        return;
    }
    open.pop_back();
}

void mpack_writer_t::writeUint(uint64_t value) {
    if (element()) {
        check(msgpack_pack_uint64(&packer, value));
    }
}

void mpack_writer_t::writeInt(int64_t value) {
    if (element()) {
        check(msgpack_pack_int64(&packer, value));
    }
}

void mpack_writer_t::writeDouble(double value) {
    if (element()) {
        check(msgpack_pack_double(&packer, value));
    }
}

void mpack_writer_t::writeBool(bool value) {
    if (element()) {
        check(value ? msgpack_pack_true(&packer) : msgpack_pack_false(&packer));
    }
}

void mpack_writer_t::writeStr(StringView bytes) {
    // The str header's length field has at most 32 bits. The test precedes element(), so a refused
    // string is not charged to the open compound.
    if (bytes.size > UINT32_MAX) {
        flagError(mpack_error_too_big);
        return;
    }
    if (element()) {
        // Header and body together are one element, hence a single element() call for the two
        // packing calls. The same size must go to both, or the bytes that follow would be read as
        // part of the string or the other way round.
        check(msgpack_pack_str(&packer, bytes.size));
        check(msgpack_pack_str_body(&packer, bytes.data, bytes.size));
    }
}

void mpack_writer_t::writeBin(StringView bytes) {
    if (bytes.size > UINT32_MAX) {
        flagError(mpack_error_too_big);
        return;
    }
    if (element()) {
        check(msgpack_pack_bin(&packer, bytes.size));
        check(msgpack_pack_bin_body(&packer, bytes.data, bytes.size));
    }
}

void mpack_writer_t::writeNil() {
    if (element()) {
        check(msgpack_pack_nil(&packer));
    }
}

mpack_error_t mpack_writer_t::finish() {
    // A compound whose items are all written still counts as open until its finish call:
    // startArray(2) and two values without finishArray end as a bug. An earlier error is kept.
    if (err == mpack_ok && !open.empty()) {
        flagError(mpack_error_bug);
    }
    return err;
}

// ---- tree ----

mpack_tree_t::mpack_tree_t() {
    msgpack_unpacked_init(&unpacked);
    msgpack_zone_init(&elementZone, MSGPACK_ZONE_CHUNK_SIZE);
}

mpack_tree_t::~mpack_tree_t() {
    msgpack_zone_destroy(&elementZone);
    msgpack_unpacked_destroy(&unpacked);
}

void mpack_tree_t::flagError(mpack_error_t error) {
    if (err == mpack_ok) {
        err = error;
    }
}

void mpack_tree_t::parseFile(char const* path, size_t maxBytes) {
    if (devReadFile(path, maxBytes, bytes) != 0) {
        flagError(mpack_error_io);
        return;
    }
    parse();
}

void mpack_tree_t::parseData(char const* data, size_t size) {
    // The copy must stay unchanged while the tree is in use, because rootElement decodes from it
    // on demand.
    bytes.assign(data, data + size);
    parse();
}

void mpack_tree_t::parse() {
    if (err != mpack_ok) {
        return;
    }
    // Runs before msgpack-c sees the input and fills signedForms for markSigned. Once it succeeds,
    // the code below may read bytes[0] and the root's length field without testing the size again.
    mpack_error_t checked =
        scan(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size(), signedForms);
    if (checked != mpack_ok) {
        flagError(checked);
        return;
    }
    auto const format = uint8_t(bytes[0]);
    if ((format & 0xf0) == 0x90 || format == 0xdc || format == 0xdd) {
        rootIsArray = true;
        rootArray.type = MSGPACK_OBJECT_ARRAY;
        // Examples: 93 gives size 3 with the first element at offset 1; dc 01 00 gives size 256
        // with the first element at offset 3.
        const size_t lengthBytes = format == 0xdc ? 2 : format == 0xdd ? 4 : 0;
        rootArray.via.array.size =
            lengthBytes == 0
                ? format & 0x0f
                : uint32_t(
                      bigEndian(reinterpret_cast<uint8_t const*>(bytes.data()) + 1, lengthBytes));
        // There is no element table behind this object. mpack_node_t::at recognises rootArray by
        // its address and calls rootElement instead of indexing ptr.
        rootArray.via.array.ptr = nullptr;
        firstElementAt = 1 + lengthBytes;
        nextOffset = firstElementAt;
        parsed = true;
        return;
    }
    size_t offset = 0;
    msgpack_unpack_return result =
        msgpack_unpack_next(&unpacked, bytes.data(), bytes.size(), &offset);
    if (result == MSGPACK_UNPACK_NOMEM_ERROR) {
        flagError(mpack_error_memory);
        return;
    }
    if (result != MSGPACK_UNPACK_SUCCESS || offset != bytes.size()) {
        // scan accepted what msgpack-c refused: the two disagree about the format.
        flagError(mpack_error_bug);
        return;
    }
    // The root itself is item 0 here. For a root array the header takes number 0, so its elements
    // are counted from 1 in nextItem.
    uint64_t item = 0;
    size_t next = 0;
    markSigned(unpacked.data, item, signedForms, next);
    parsed = true;
}

msgpack_object const* mpack_tree_t::rootElement(size_t index) {
    // Taking the same element again rebuilds nothing, so nodes already inside it stay valid.
    if (index == built) {
        return &element;
    }
    // Elements vary in length, so the start of an earlier one is unknown: after element 5, asking
    // for 2 builds 0, 1 and 2 again. Walking forward decodes each element once, while walking
    // backward repeats the work from the start at each step.
    if (index < nextIndex) { // going back: build again from the first
        nextIndex = 0;
        nextOffset = firstElementAt;
        nextItem = 1;
        nextSigned = 0;
    }
    for (;;) {
        size_t offset = nextOffset;
        // Releases the previous element's objects, which is why its nodes end here. built is reset
        // before decoding, so that after a failure no index matches the half-built element.
        msgpack_zone_clear(&elementZone);
        built = SIZE_MAX;
        msgpack_unpack_return result =
            msgpack_unpack(bytes.data(), bytes.size(), &offset, &elementZone, &element);
        if (result == MSGPACK_UNPACK_NOMEM_ERROR) {
            flagError(mpack_error_memory);
            return nullptr;
        }
        // More elements follow all but the last one.
        if (result != MSGPACK_UNPACK_SUCCESS && result != MSGPACK_UNPACK_EXTRA_BYTES) {
            flagError(mpack_error_bug); // scan accepted what msgpack-c refused
            return nullptr;
        }
        // Elements that are merely passed over are marked too, because that moves nextItem and
        // nextSigned past their contents. In 92 05 d0 07 signedForms is {2}: element 0 takes
        // number 1, and element 1 takes number 2 and becomes an int.
        markSigned(element, nextItem, signedForms, nextSigned);
        nextOffset = offset;
        built = nextIndex++;
        if (built == index) {
            return &element;
        }
    }
}

mpack_node_t mpack_tree_t::root() {
    if (!parsed) {
        // After a failed parse this changes nothing, since the first error is kept; the bug code
        // shows when root() is called with nothing parsed.
        flagError(mpack_error_bug);
        return mpack_node_t(this, nullptr);
    }
    return mpack_node_t(this, rootIsArray ? &rootArray : &unpacked.data);
}

// ---- nodes ----

mpack_type_t mpack_node_t::type() const {
    // Tested before object, so a node made with a null object because of an error reads as nil and
    // not as missing, and no object is touched once the tree has failed.
    if (tree->error() != mpack_ok) {
        return mpack_type_nil;
    }
    if (object == nullptr) {
        return mpack_type_missing;
    }
    switch (object->type) {
    case MSGPACK_OBJECT_NIL:
        return mpack_type_nil;
    case MSGPACK_OBJECT_BOOLEAN:
        return mpack_type_bool;
    case MSGPACK_OBJECT_POSITIVE_INTEGER:
        return mpack_type_uint;
    case MSGPACK_OBJECT_NEGATIVE_INTEGER:
        return mpack_type_int;
    case MSGPACK_OBJECT_FLOAT32:
        return mpack_type_float;
    case MSGPACK_OBJECT_FLOAT64: // also MSGPACK_OBJECT_FLOAT
        return mpack_type_double;
    case MSGPACK_OBJECT_STR:
        return mpack_type_str;
    case MSGPACK_OBJECT_BIN:
        return mpack_type_bin;
    case MSGPACK_OBJECT_ARRAY:
        return mpack_type_array;
    case MSGPACK_OBJECT_MAP:
        return mpack_type_map;
    case MSGPACK_OBJECT_EXT:
        return mpack_type_ext;
    }
    return mpack_type_nil;
}

msgpack_object const* mpack_node_t::expect(mpack_type_t wanted, mpack_error_t error) const {
    if (tree->error() != mpack_ok) {
        return nullptr;
    }
    // A missing node fails this test as well, so a caller of mapOptional has to look at type()
    // before reading a key that may be absent.
    if (type() != wanted) {
        tree->flagError(error);
        return nullptr;
    }
    return object;
}

// Shared by the unsigned readers, which pass their own limit: 300 read through u8() exceeds 255,
// flags the type error and yields 0. On a failed tree type() is nil, so the default case is taken
// and the first error stays.
uint64_t mpack_node_t::unsignedAtMost(uint64_t max) const {
    switch (type()) {
    case mpack_type_uint:
        if (object->via.u64 <= max) {
            return object->via.u64;
        }
        break;
    case mpack_type_int:
        // The sign is tested before the cast; otherwise -1 would turn into 2^64 - 1 and pass as a
        // u64.
        if (object->via.i64 >= 0 && uint64_t(object->via.i64) <= max) {
            return uint64_t(object->via.i64);
        }
        break;
    default:
        break;
    }
    tree->flagError(mpack_error_type);
    return 0;
}

uint8_t mpack_node_t::u8() const {
    return uint8_t(unsignedAtMost(UINT8_MAX));
}
uint16_t mpack_node_t::u16() const {
    return uint16_t(unsignedAtMost(UINT16_MAX));
}
uint32_t mpack_node_t::u32() const {
    return uint32_t(unsignedAtMost(UINT32_MAX));
}
uint64_t mpack_node_t::u64() const {
    return unsignedAtMost(UINT64_MAX);
}

int64_t mpack_node_t::i64() const {
    switch (type()) {
    case mpack_type_int:
        return object->via.i64;
    case mpack_type_uint:
        // Values from 2^63 upward have no int64_t equivalent and flag the type error.
        if (object->via.u64 <= uint64_t(INT64_MAX)) {
            return int64_t(object->via.u64);
        }
        break;
    default:
        break;
    }
    tree->flagError(mpack_error_type);
    return 0;
}

double mpack_node_t::doubleValue() const {
    switch (type()) {
    case mpack_type_uint:
        // A double holds integers exactly up to 2^53; larger ones may be rounded, and no error is
        // flagged for that.
        return double(object->via.u64);
    case mpack_type_int:
        return double(object->via.i64);
    case mpack_type_float:
    case mpack_type_double:
        // msgpack-c widens a float 32 to double when it decodes, so both float types are read from
        // f64.
        return object->via.f64;
    default:
        tree->flagError(mpack_error_type);
        return 0.0;
    }
}

bool mpack_node_t::boolValue() const {
    msgpack_object const* o = expect(mpack_type_bool, mpack_error_type);
    // false can be the stored value or the result of an error; only the tree's error() tells them
    // apart.
    return o != nullptr && o->via.boolean;
}

char const* mpack_node_t::strData() const {
    msgpack_object const* o = expect(mpack_type_str, mpack_error_type);
    return o != nullptr ? o->via.str.ptr : nullptr;
}

size_t mpack_node_t::strLength() const {
    msgpack_object const* o = expect(mpack_type_str, mpack_error_type);
    return o != nullptr ? o->via.str.size : 0;
}

char const* mpack_node_t::binData() const {
    msgpack_object const* o = expect(mpack_type_bin, mpack_error_type);
    return o != nullptr ? o->via.bin.ptr : nullptr;
}

size_t mpack_node_t::binLength() const {
    msgpack_object const* o = expect(mpack_type_bin, mpack_error_type);
    return o != nullptr ? o->via.bin.size : 0;
}

size_t mpack_node_t::arrayLength() const {
    msgpack_object const* o = expect(mpack_type_array, mpack_error_type);
    return o != nullptr ? o->via.array.size : 0;
}

mpack_node_t mpack_node_t::arrayAt(size_t index) const {
    return at(mpack_type_array, index, false);
}

size_t mpack_node_t::mapCount() const {
    msgpack_object const* o = expect(mpack_type_map, mpack_error_type);
    return o != nullptr ? o->via.map.size : 0;
}

mpack_node_t mpack_node_t::keyAt(size_t index) const {
    return at(mpack_type_map, index, false);
}

mpack_node_t mpack_node_t::valueAt(size_t index) const {
    return at(mpack_type_map, index, true);
}

mpack_node_t mpack_node_t::at(mpack_type_t compound, size_t index, bool value) const {
    msgpack_object const* o = expect(compound, mpack_error_type);
    if (o == nullptr) {
        return mpack_node_t(tree, nullptr);
    }
    uint32_t count = compound == mpack_type_map ? o->via.map.size : o->via.array.size;
    // Root elements are covered too, since rootArray carries the size from its header. rootElement
    // relies on this: it would otherwise decode past the last element.
    if (index >= count) {
        tree->flagError(mpack_error_data);
        return mpack_node_t(tree, nullptr);
    }
    if (compound == mpack_type_array) {
        if (o == &tree->rootArray) {
            // A null from rootElement comes with an error flagged, so the node then reads as nil.
            return mpack_node_t(tree, tree->rootElement(index));
        }
        return mpack_node_t(tree, &o->via.array.ptr[index]);
    }
    msgpack_object_kv const& pair = o->via.map.ptr[index];
    return mpack_node_t(tree, value ? &pair.val : &pair.key);
}

mpack_node_t mpack_node_t::mapOptional(StringView key) const {
    msgpack_object const* o = expect(mpack_type_map, mpack_error_type);
    if (o == nullptr) {
        return mpack_node_t(tree, nullptr);
    }
    msgpack_object const* found = nullptr;
    // Goes through all the pairs even after a match, because a second match has to be noticed.
    // Each lookup therefore costs time in proportion to the map's size.
    for (uint32_t i = 0; i < o->via.map.size; ++i) {
        msgpack_object const& k = o->via.map.ptr[i].key;
        // Keys that are not strings are passed over. The size is compared first, and an empty key
        // matches on size alone, so ptr[0] is not read when there is no first byte; that byte then
        // rules out most keys before memcmp.
        if (k.type == MSGPACK_OBJECT_STR && k.via.str.size == key.size &&
            (key.size == 0 || (k.via.str.ptr[0] == key.data[0] &&
                               std::memcmp(k.via.str.ptr, key.data, key.size) == 0))) {
            if (found != nullptr) {
                tree->flagError(mpack_error_data);
                return mpack_node_t(tree, nullptr);
            }
            found = &o->via.map.ptr[i].val;
        }
    }
    // Still null when no key matched: the node reads as missing and no error is flagged.
    return mpack_node_t(tree, found);
}
