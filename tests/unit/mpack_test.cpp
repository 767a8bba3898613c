// The MessagePack adapter: shortest encodings, mpack's types and error codes, the sticky error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "config/mpack.h"
#include "support/support.h"
#include "unit/config_files.h"

using savefiles::hex;
using savefiles::str;

namespace {

// Pins down the MessagePack writer and reader byte by byte. Writer tests fill a mpack_writer_t and
// then call finish(), which reports the first error; encode() wraps this for messages that are
// expected to succeed. Reader tests hand bytes or a path to a tree, walk its nodes from root() and
// then look at tree.error(). That error covers both a failed parse and a wrong read later on, so
// it is checked after the reads. Bytes given to parseData() stay alive for as long as the tree is
// used.
std::string encode(std::function<void(mpack_writer_t&)> const& write) {
    mpack_writer_t writer;
    write(writer);
    EXPECT_EQ(writer.finish(), mpack_ok);
    return std::string(writer.data(), writer.size());
}

// The cases sit on both sides of the size limits: 127 fits in the marker byte itself, while 128
// needs cc and one more byte. writeInt() gives non-negative values the unsigned forms, so 40 is 28
// and the date starts with ce. Negative values fit in one byte down to -32, so -33 becomes d0 df,
// where df is 256 - 33 = 223. Doubles are not shortened: 2.0 still takes nine bytes.
TEST(MpackWriter, IntegersTakeTheirShortestForm) {
    struct Case {
        char const* name;
        std::function<void(mpack_writer_t&)> write;
        char const* bytes;
    } const cases[] = {
        {"uint 0", [](auto& w) { w.writeUint(0); }, "00"},
        {"uint 127", [](auto& w) { w.writeUint(127); }, "7f"},
        {"uint 128", [](auto& w) { w.writeUint(128); }, "cc 80"},
        {"uint 200", [](auto& w) { w.writeUint(200); }, "cc c8"},
        {"uint 256", [](auto& w) { w.writeUint(256); }, "cd 01 00"},
        {"uint 65535", [](auto& w) { w.writeUint(65535); }, "cd ff ff"},
        {"uint 65536", [](auto& w) { w.writeUint(65536); }, "ce 00 01 00 00"},
        {"uint 2^32", [](auto& w) { w.writeUint(1ull << 32); }, "cf 00 00 00 01 00 00 00 00"},
        {"int 40", [](auto& w) { w.writeInt(40); }, "28"},
        {"int present-day date", [](auto& w) { w.writeInt(1700000000); }, "ce 65 53 f1 00"},
        {"int -1", [](auto& w) { w.writeInt(-1); }, "ff"},
        {"int -33", [](auto& w) { w.writeInt(-33); }, "d0 df"},
        {"double 2.0", [](auto& w) { w.writeDouble(2.0); }, "cb 40 00 00 00 00 00 00 00"},
        {"double 25.5", [](auto& w) { w.writeDouble(25.5); }, "cb 40 39 80 00 00 00 00 00"},
        {"true", [](auto& w) { w.writeBool(true); }, "c3"},
        {"false", [](auto& w) { w.writeBool(false); }, "c2"},
        {"nil", [](auto& w) { w.writeNil(); }, "c0"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(encode(c.write), hex(c.bytes)) << c.name;
    }
}

// Up to 31 bytes the length is part of the marker: a0 + 5 = a5 and a0 + 31 = bf. Length 32 moves
// to d9 with one length byte, and 256 to da with two, high byte first.
TEST(MpackWriter, StringsTakeTheirShortestForm) {
    struct Case {
        size_t length;
        char const* head;
    } const cases[] = {
        {0, "a0"}, {5, "a5"}, {31, "bf"}, {32, "d9 20"}, {255, "d9 ff"}, {256, "da 01 00"},
    };
    for (Case const& c : cases) {
        std::string text(c.length, 'x');
        std::string bytes =
            encode([&](auto& w) { w.writeStr(StringView(text.data(), text.size())); });
        EXPECT_EQ(bytes, hex(c.head) + text) << c.length;
    }
}

// Every misuse here must surface as mpack_error_bug from finish(), even though the single calls
// report nothing to the caller.
TEST(MpackWriter, CompoundCountsAreChecked) {
    struct Case {
        char const* name;
        std::function<void(mpack_writer_t&)> write;
    } const cases[] = {
        {"map finished short",
         [](auto& w) {
             // A map's count is in pairs, so this announces two keys and two values but writes
             // only one of each.
             w.startMap(2);
             w.writeStr("a");
             w.writeUint(1);
             w.finishMap();
         }},
        {"array overfilled",
         [](auto& w) {
             w.startArray(1);
             w.writeUint(1);
             w.writeUint(2);
             w.finishArray();
         }},
        {"map key without value",
         [](auto& w) {
             // One pair is announced, and the key alone does not complete it.
             w.startMap(1);
             w.writeStr("a");
             w.finishMap();
         }},
        {"left open",
         [](auto& w) {
             // The count is met, but the array is never closed, which only the writer's finish()
             // can notice.
             w.startArray(1);
             w.writeUint(1);
         }},
        {"finished the wrong kind",
         [](auto& w) {
             // With a count of 0 nothing is missing, so the wrong kind of finish is the only
             // mistake.
             w.startArray(0);
             w.finishMap();
         }},
        {"finished twice",
         [](auto& w) {
             w.startArray(0);
             w.finishArray();
             // No compound is open any more at this second call.
             w.finishArray();
         }},
    };
    for (Case const& c : cases) {
        mpack_writer_t writer;
        c.write(writer);
        EXPECT_EQ(writer.finish(), mpack_error_bug) << c.name;
    }
}

TEST(MpackWriter, TheFirstErrorSticks) {
    mpack_writer_t writer;
    writer.startArray(1);
    writer.flagError(mpack_error_memory);
    // Measured after the error is flagged, so an equal size at the end shows that writeUint(1)
    // added no bytes.
    size_t before = writer.size();
    writer.writeUint(1);
    writer.finishMap(); // would be a bug, but the first error stays
    EXPECT_EQ(writer.finish(), mpack_error_memory);
    EXPECT_EQ(writer.size(), before);
}

TEST(MpackWriter, NestedCompoundsRoundTrip) {
    // Each finish call closes the innermost open compound. The result reads 92 for the array of
    // two, 81 for the map of one pair, the key "k", fb for -5 (256 - 5 = 251), and 90 for the
    // empty array.
    std::string bytes = encode([](auto& w) {
        w.startArray(2);
        w.startMap(1);
        w.writeStr("k");
        w.writeInt(-5);
        w.finishMap();
        w.startArray(0);
        w.finishArray();
        w.finishArray();
    });
    EXPECT_EQ(bytes, hex("92 81") + str("k") + hex("fb 90"));
}

mpack_type_t typeOf(std::string const& bytes) {
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    return tree.root().type();
}

// The type comes from the marker, not from the value: 5 is a uint after cc but an int after d0, d1
// or d3. Code that accepts a number by its type therefore has to allow for both.
TEST(MpackTree, TypesFollowTheEncodedForm) {
    struct Case {
        char const* name;
        char const* bytes;
        mpack_type_t type;
    } const cases[] = {
        {"positive fixint", "05", mpack_type_uint},
        {"uint 8", "cc 05", mpack_type_uint},
        {"uint 64", "cf 00 00 00 00 00 00 00 05", mpack_type_uint},
        {"negative fixint", "ff", mpack_type_int},
        {"int 8 holding 5", "d0 05", mpack_type_int},
        {"int 16 holding 5", "d1 00 05", mpack_type_int},
        {"int 64 holding 5", "d3 00 00 00 00 00 00 00 05", mpack_type_int},
        {"int 8 holding -5", "d0 fb", mpack_type_int},
        {"float 32", "ca 3f 80 00 00", mpack_type_float},
        {"float 64", "cb 3f f0 00 00 00 00 00 00", mpack_type_double},
        {"nil", "c0", mpack_type_nil},
        {"true", "c3", mpack_type_bool},
        {"fixstr", "a1 78", mpack_type_str},
        {"str 8", "d9 01 78", mpack_type_str},
        {"bin 8", "c4 01 00", mpack_type_bin},
        {"empty array", "90", mpack_type_array},
        {"empty map", "80", mpack_type_map},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(typeOf(hex(c.bytes)), c.type) << c.name;
    }
}

// The signed forms are found by position, so check them deep inside other values.
TEST(MpackTree, SignedFormsAreFoundAtAnyDepth) {
    // Spelled out, this is an array of four: a map with "a" as a signed 5 and "b" as an unsigned
    // 5, a signed 7 inside two nested arrays, a plain 5, and a signed 64-bit 0. Signed and
    // unsigned values alternate, so a mark put on the wrong element would show.
    std::string bytes = hex("94 82") + str("a") + hex("d0 05") + str("b") + hex("cc 05") +
                        hex("91 91 d1 00 07") + hex("05") + hex("d3 00 00 00 00 00 00 00 00");
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    mpack_node_t root = tree.root();
    EXPECT_EQ(root.arrayAt(0).mapOptional("a").type(), mpack_type_int);
    // Being an int does not stop an unsigned read, as long as the value fits.
    EXPECT_EQ(root.arrayAt(0).mapOptional("a").u8(), 5u);
    EXPECT_EQ(root.arrayAt(0).mapOptional("b").type(), mpack_type_uint);
    EXPECT_EQ(root.arrayAt(1).arrayAt(0).arrayAt(0).type(), mpack_type_int);
    EXPECT_EQ(root.arrayAt(1).arrayAt(0).arrayAt(0).i64(), 7);
    EXPECT_EQ(root.arrayAt(2).type(), mpack_type_uint);
    EXPECT_EQ(root.arrayAt(3).type(), mpack_type_int);
    // The root's elements are built as they are taken: going back builds them again, found
    // forms and all.
    EXPECT_EQ(root.arrayAt(0).mapOptional("a").type(), mpack_type_int);
    EXPECT_EQ(root.arrayAt(3).type(), mpack_type_int);
    EXPECT_EQ(root.arrayAt(1).arrayAt(0).arrayAt(0).type(), mpack_type_int);
    EXPECT_EQ(root.arrayAt(0).mapOptional("b").u8(), 5u);
    EXPECT_EQ(tree.error(), mpack_ok);
}

// No node is read here, so the error can only come from the parse.
mpack_error_t parseError(std::string const& bytes) {
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    return tree.error();
}

// Input that ends early, goes on too long or uses c1 is invalid, while extension types are merely
// unsupported. The marker dd 10 00 00 00 announces 2^28 elements with a single byte behind it, so
// the count has to be checked against the input. The byte 91 is an array of one, so 32 of them
// nest 32 levels, the deepest allowed. An empty array counts as a level too, which makes the last
// case too deep although it holds nothing.
TEST(MpackTree, MalformedInputGivesMpacksCodes) {
    struct Case {
        char const* name;
        std::string bytes;
        mpack_error_t error;
    } const cases[] = {
        {"empty", "", mpack_error_invalid},
        {"truncated array", hex("92 01"), mpack_error_invalid},
        {"truncated number", hex("cd 01"), mpack_error_invalid},
        {"truncated string", hex("a5 61 62"), mpack_error_invalid},
        {"truncated length", hex("da 00"), mpack_error_invalid},
        {"trailing bytes", hex("01 02"), mpack_error_invalid},
        {"never-used byte", hex("c1"), mpack_error_invalid},
        {"a count larger than the input", hex("dd 10 00 00 00 01"), mpack_error_invalid},
        {"a map count larger than the input", hex("df 7f ff ff ff 01 02"), mpack_error_invalid},
        {"fixext", hex("d4 01 02"), mpack_error_unsupported},
        {"ext 8", hex("c7 01 05 00"), mpack_error_unsupported},
        {"33 levels", std::string(33, '\x91') + hex("00"), mpack_error_too_big},
        {"32 levels", std::string(32, '\x91') + hex("00"), mpack_ok},
        {"an empty array on level 33", std::string(32, '\x91') + hex("90"), mpack_error_too_big},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(parseError(c.bytes), c.error) << c.name;
    }
}

// What counts is whether the value fits, not how it was encoded: 300 (01 2c) is over 255, so u8()
// returns 0 and flags a type error, while a signed 5 reads as 5. The case of 2^63 is one more than
// an int64_t can hold. Results are widened to uint64_t so that one table serves all the readers. A
// result of 0 alone does not mean failure; the error has to be checked.
TEST(MpackTree, NumbersReadIntoNarrowerTypes) {
    struct Case {
        char const* name;
        char const* bytes;
        std::function<uint64_t(mpack_node_t)> read;
        uint64_t value;
        mpack_error_t error;
    } const cases[] = {
        {"u16 of 65535", "cd ff ff", [](auto n) { return n.u16(); }, 65535, mpack_ok},
        {"u16 of 65536", "ce 00 01 00 00", [](auto n) { return n.u16(); }, 0, mpack_error_type},
        {"u8 of 255", "cc ff", [](auto n) { return n.u8(); }, 255, mpack_ok},
        {"u8 of 300", "cd 01 2c", [](auto n) { return n.u8(); }, 0, mpack_error_type},
        {"u32 of 2^32", "cf 00 00 00 01 00 00 00 00", [](auto n) { return n.u32(); }, 0,
         mpack_error_type},
        {"u8 of a signed 5", "d0 05", [](auto n) { return n.u8(); }, 5, mpack_ok},
        {"u8 of -1", "ff", [](auto n) { return n.u8(); }, 0, mpack_error_type},
        {"u16 of a string", "a1 78", [](auto n) { return n.u16(); }, 0, mpack_error_type},
        {"u16 of a float", "cb 40 00 00 00 00 00 00 00", [](auto n) { return n.u16(); }, 0,
         mpack_error_type},
        {"i64 of 2^63", "cf 80 00 00 00 00 00 00 00", [](auto n) { return uint64_t(n.i64()); }, 0,
         mpack_error_type},
        {"i64 of 1700000000", "ce 65 53 f1 00", [](auto n) { return uint64_t(n.i64()); },
         1700000000, mpack_ok},
    };
    for (Case const& c : cases) {
        std::string bytes = hex(c.bytes);
        // A new tree for each case, because an error stays with its tree and would spoil the cases
        // that follow.
        mpack_tree_t tree;
        tree.parseData(bytes.data(), bytes.size());
        EXPECT_EQ(c.read(tree.root()), c.value) << c.name;
        EXPECT_EQ(tree.error(), c.error) << c.name;
    }
}

TEST(MpackTree, AfterAnErrorEverythingReadsAsNil) {
    // A map of three: "a" is 65536, "b" is 5 and "c" is the string "x".
    std::string bytes =
        hex("83") + str("a") + hex("ce 00 01 00 00") + str("b") + hex("05") + str("c") + str("x");
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    mpack_node_t root = tree.root();
    // Read before anything has gone wrong, so "b" still gives its real value; the same read
    // further down gives 0.
    EXPECT_EQ(root.mapOptional("b").u16(), 5u);
    // 65536 is one too many for a u16, and this read is what puts the tree into its error state.
    EXPECT_EQ(root.mapOptional("a").u16(), 0u);
    EXPECT_EQ(tree.error(), mpack_error_type);

    // root was taken before the error and still turns to nil, so nodes already held are affected
    // as well. A caller can thus read many fields and check the error once at the end, but must
    // not use the values if it is set.
    EXPECT_EQ(root.type(), mpack_type_nil);
    EXPECT_EQ(root.mapOptional("b").type(), mpack_type_nil);
    EXPECT_EQ(root.mapOptional("b").u16(), 0u);
    EXPECT_EQ(root.mapCount(), 0u);
    EXPECT_EQ(root.mapOptional("c").strData(), nullptr);
    // A later error of another kind does not replace the first.
    root.arrayAt(7);
    EXPECT_EQ(tree.error(), mpack_error_type);
}

TEST(MpackTree, MapLookUps) {
    // A non-string key that looks like "a" is not "a".
    std::string bytes = hex("84") + str("a") + hex("01") + hex("c4 01 62 02") + str("b") +
                        hex("c3") + str("") + hex("03");
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    mpack_node_t root = tree.root();
    EXPECT_EQ(root.mapOptional("a").u8(), 1u);
    // The bin key with the same byte comes first, so the look-up has to compare the key's type
    // too, or it would meet the number 2 here.
    EXPECT_TRUE(root.mapOptional("b").boolValue());
    EXPECT_EQ(root.mapOptional("").u8(), 3u);
    // An absent key gives the missing type and leaves the error at ok, as the last check confirms.
    // That keeps it distinct from a key whose value is nil.
    EXPECT_EQ(root.mapOptional("absent").type(), mpack_type_missing);
    EXPECT_EQ(root.mapCount(), 4u);
    // keyAt() and valueAt() go by position in the encoded order, which is how a key that is not a
    // string can be reached.
    EXPECT_EQ(root.keyAt(1).type(), mpack_type_bin);
    EXPECT_EQ(root.valueAt(1).u8(), 2u);
    EXPECT_EQ(tree.error(), mpack_ok);
}

// Here the bytes are complete values and the trouble lies in what is asked of them. Asking for the
// wrong kind gives mpack_error_type; a repeated key or a position past the end gives
// mpack_error_data. Positions start at 0, so index 1 of an array of one is already outside.
// Looking up a missing key is allowed, but reading a number from the result is a type error.
TEST(MpackTree, StructuralMisreadsFlagTheirErrors) {
    struct Case {
        char const* name;
        std::string bytes;
        std::function<void(mpack_node_t)> read;
        mpack_error_t error;
    } const cases[] = {
        {"a key given twice", hex("82") + str("a") + hex("01") + str("a") + hex("02"),
         [](auto n) { n.mapOptional("a"); }, mpack_error_data},
        {"a look-up in an array", hex("90"), [](auto n) { n.mapOptional("a"); }, mpack_error_type},
        {"the count of an array's pairs", hex("90"), [](auto n) { n.mapCount(); },
         mpack_error_type},
        {"the length of a map", hex("80"), [](auto n) { n.arrayLength(); }, mpack_error_type},
        {"an index past the end", hex("91 01"), [](auto n) { n.arrayAt(1); }, mpack_error_data},
        {"a key past the end", hex("80"), [](auto n) { n.keyAt(0); }, mpack_error_data},
        {"a missing value read", hex("80"), [](auto n) { n.mapOptional("a").u8(); },
         mpack_error_type},
        {"a bool that is 1", hex("01"), [](auto n) { n.boolValue(); }, mpack_error_type},
    };
    for (Case const& c : cases) {
        mpack_tree_t tree;
        tree.parseData(c.bytes.data(), c.bytes.size());
        c.read(tree.root());
        EXPECT_EQ(tree.error(), c.error) << c.name;
    }
}

TEST(MpackTree, StringsAreCopiedByteForByte) {
    // The explicit length is needed because of the zero byte: without it the string would end
    // after the "a". The byte ff is never valid in UTF-8, so it also shows that text is passed on
    // unchecked.
    std::string text("a\0b\xff", 4);
    std::string bytes = hex("a4") + text;
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    mpack_node_t root = tree.root();
    ASSERT_EQ(root.strLength(), 4u);
    // Built from pointer and length, since stopping at the first zero byte would lose the last two
    // bytes.
    EXPECT_EQ(std::string(root.strData(), root.strLength()), text);
}

// From DeviceTest these tests get dataFile(), the host's path to a file that parseFile() knows
// under sdmc:/3ds/blokfal/.
class MpackFile : public testsupport::DeviceTest {};

TEST_F(MpackFile, AMissingFileIsAnIoError) {
    mpack_tree_t tree;
    tree.parseFile("sdmc:/3ds/blokfal/absent.mp", 1 << 20);
    EXPECT_EQ(tree.error(), mpack_error_io);
    EXPECT_EQ(tree.root().type(), mpack_type_nil);
}

TEST_F(MpackFile, AFileIsReadWhole) {
    // Larger than one read chunk.
    std::string payload(10000, 'z');
    // The header da 27 10 announces 0x2710 = 10000 bytes of string. With its three bytes the file
    // is 10003 long, exactly the bound passed below, so the bound itself is still allowed.
    testsupport::writeFile(dataFile("big.mp"), hex("da 27 10") + payload);
    mpack_tree_t tree;
    tree.parseFile("sdmc:/3ds/blokfal/big.mp", payload.size() + 3);
    ASSERT_EQ(tree.error(), mpack_ok);
    EXPECT_EQ(tree.root().strLength(), payload.size());
}

// Beyond the bound, or not a regular file: the io error at once, without reading on.
TEST_F(MpackFile, WhatIsNotARegularFileWithinTheBoundIsAnIoError) {
    std::string path = dataFile("odd.mp");
    // A well-formed message of 10003 bytes whose size is the bound for every case; the first case
    // writes one byte more.
    std::string bytes = hex("da 27 10") + std::string(10000, 'z');
    struct Case {
        char const* name;
        std::function<void()> make;
    } const cases[] = {
        {"one byte over the bound", [&] { testsupport::writeFile(path, bytes + "z"); }},
        {"a FIFO nobody writes", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"a symlink to a device without end",
         [&] { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(path); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // mkfifo(), symlink() and create_directory() need the name to be free, so the previous
        // case's entry goes first. For the symlink this removes the link, not the device it points
        // to.
        std::filesystem::remove_all(path);
        c.make();
        mpack_tree_t tree;
        // An ordinary open of the FIFO would wait for a writer, and reading the device would never
        // reach an end, so a reader without these checks would hang here or read on rather than
        // return an error.
        tree.parseFile("sdmc:/3ds/blokfal/odd.mp", bytes.size());
        EXPECT_EQ(tree.error(), mpack_error_io);
    }
}

} // namespace
