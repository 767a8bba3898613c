// MessagePack for the save files: a growable-buffer writer and a node tree over msgpack-c.
//
// The stores were written against mpack, so the types, error codes and the sticky error
// follow mpack: once an error is flagged, every later read yields nil or 0 and the first
// error is the one reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <msgpack.h>

#include "util/stringview.h"

// mpack's numbering, so that logged codes read the same.
enum mpack_error_t : unsigned {
    mpack_ok = 0,
    mpack_error_io = 2,          // the file could not be read
    mpack_error_invalid = 3,     // not MessagePack: malformed, truncated, trailing bytes, empty
    mpack_error_unsupported = 4, // extension types
    mpack_error_type = 5,        // a node of the wrong type, or a number that does not fit
    mpack_error_too_big = 6,     // nested deeper than the decoder allows
    mpack_error_memory = 7,      // out of memory
    mpack_error_bug = 8,         // misuse: a compound written with the wrong element count
    mpack_error_data = 9,        // index out of range, duplicate map key
    mpack_error_eof = 10,
};

enum mpack_type_t : unsigned {
    mpack_type_missing = 0, // an optional map key that is absent
    mpack_type_nil,
    mpack_type_bool,
    mpack_type_int,    // any signed form (negative fixint, int 8..64), whatever the value
    mpack_type_uint,   // positive fixint, uint 8..64
    mpack_type_float,  // float 32
    mpack_type_double, // float 64
    mpack_type_str,
    mpack_type_bin,
    mpack_type_array,
    mpack_type_map,
    mpack_type_ext,
};

// Encodes into a growing memory buffer, each integer in its shortest form.
class mpack_writer_t {
public:
    mpack_writer_t();
    ~mpack_writer_t();
    mpack_writer_t(mpack_writer_t const&) = delete;
    mpack_writer_t& operator=(mpack_writer_t const&) = delete;

    // A compound's count is checked against what is written into it.
    void startMap(uint32_t pairs);
    void finishMap();
    void startArray(uint32_t elements);
    void finishArray();

    void writeUint(uint64_t value);
    // Non-negative values take the unsigned forms.
    void writeInt(int64_t value);
    // Always float 64.
    void writeDouble(double value);
    void writeBool(bool value);
    void writeStr(StringView bytes);
    void writeBin(StringView bytes);
    void writeNil();

    // Keeps the first error.
    void flagError(mpack_error_t error);
    mpack_error_t error() const { return err; }
    // Ends writing: a compound still open is a bug. The error state after that.
    mpack_error_t finish();

    // The encoded bytes; valid until the writer is destroyed.
    char const* data() const { return buffer.data; }
    size_t size() const { return buffer.size; }

private:
    // Counts one element written into the open compound.
    bool element();
    void check(int packResult);

    struct Open {
        bool map;
        uint64_t remaining; // items still to write (two per map pair)
    };

    msgpack_sbuffer buffer;
    msgpack_packer packer;
    std::vector<Open> open;
    mpack_error_t err = mpack_ok;
};

class mpack_tree_t;

// A node of a parsed tree: a value, a missing optional key, or nil once the tree failed.
// Cheap to copy; valid while its tree lives, except that the elements of a root array
// are built one at a time: such an element and the nodes inside it are valid until
// another element of the root is taken.
class mpack_node_t {
public:
    mpack_type_t type() const;

    // Reads a number into a type: a value of another type or out of range flags the type
    // error and yields 0. Signed forms are accepted when the value fits.
    uint8_t u8() const;
    uint16_t u16() const;
    uint32_t u32() const;
    uint64_t u64() const;
    int64_t i64() const;
    // Any number.
    double doubleValue() const;
    bool boolValue() const;
    // A string's bytes (not NUL-terminated) and their count.
    char const* strData() const;
    size_t strLength() const;
    // A bin's bytes and their count.
    char const* binData() const;
    size_t binLength() const;

    size_t arrayLength() const;
    mpack_node_t arrayAt(size_t index) const;
    size_t mapCount() const;
    mpack_node_t keyAt(size_t index) const;
    mpack_node_t valueAt(size_t index) const;
    // The value under a string key; missing when absent, a data error when present twice.
    mpack_node_t mapOptional(StringView key) const;

private:
    friend class mpack_tree_t;
    mpack_node_t(mpack_tree_t* tree, msgpack_object const* object) : tree(tree), object(object) {}

    // The object when the tree is sound and it has the type; otherwise flags `error`.
    msgpack_object const* expect(mpack_type_t wanted, mpack_error_t error) const;
    uint64_t unsignedAtMost(uint64_t max) const;
    // An array element, or a map key (value false) or value, by index.
    mpack_node_t at(mpack_type_t compound, size_t index, bool value) const;

    mpack_tree_t* tree;
    msgpack_object const* object; // null: missing
};

// One MessagePack value read whole from a file or a buffer, with the sticky error. The
// whole input is checked when parsed; a root array's elements are then built one at a
// time as they are taken, so a long list never exists as objects all at once.
class mpack_tree_t {
public:
    mpack_tree_t();
    ~mpack_tree_t();
    mpack_tree_t(mpack_tree_t const&) = delete;
    mpack_tree_t& operator=(mpack_tree_t const&) = delete;

    // Reads the whole file and parses it. Anything but a regular file of at most maxBytes
    // bytes is the io error, and is not waited for.
    void parseFile(char const* path, size_t maxBytes);
    // Parses a copy of the bytes.
    void parseData(char const* data, size_t size);

    // Nil when parsing failed.
    mpack_node_t root();
    void flagError(mpack_error_t error);
    mpack_error_t error() const { return err; }

private:
    friend class mpack_node_t;
    void parse();
    // Element `index` of the root array (built when another one was built last).
    msgpack_object const* rootElement(size_t index);

    std::vector<char> bytes;
    std::vector<uint64_t> signedForms; // items in signed forms holding non-negative values
    msgpack_unpacked unpacked;         // the root, unless it is an array
    bool parsed = false;
    mpack_error_t err = mpack_ok;
    // A root array: its header, and where the element after the one built last starts.
    bool rootIsArray = false;
    msgpack_object rootArray{};
    msgpack_zone elementZone{}; // one element's objects, its memory reused by the next
    msgpack_object element{};
    size_t firstElementAt = 0;
    size_t built = SIZE_MAX; // index of `element`
    size_t nextIndex = 0, nextOffset = 0, nextSigned = 0;
    uint64_t nextItem = 1;
};
