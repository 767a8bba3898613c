// String, StringView and the hash-map functors.
#include <gtest/gtest.h>

#include <absl/container/flat_hash_map.h>

#include "util/hash.h"
#include "util/string.h"

namespace {

TEST(String, NullAndEmptyDiffer) {
    String null;
    String empty = String::empty();
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_NE(empty.raw(), nullptr);
}

TEST(String, SizeCountsBytes) {
    String s("\xc3\xa9"); // one two-byte character
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s.length(), 2u);
}

TEST(String, Constructors) {
    EXPECT_EQ(String(3u).size(), 3u);
    EXPECT_EQ(std::string(String(3u).c_str(), 3), std::string(3, '\0'));
    EXPECT_EQ(String("ab\0cd", 5u).size(), 5u);
    EXPECT_TRUE(String(StringView("xyz")) == String("xyz"));
    String adopted(sdscatfmt(sdsempty(), "%s-%u", "v", 7u));
    EXPECT_STREQ(adopted.c_str(), "v-7");
}

// Only a char* is adopted (and later freed as sds); a char array is copied.
TEST(String, ACharArrayIsCopiedNotAdopted) {
    char buffer[8] = "abc";
    String direct(buffer);
    String copied = buffer;
    buffer[0] = 'x';
    EXPECT_STREQ(direct.c_str(), "abc");
    EXPECT_STREQ(copied.c_str(), "abc");
    String adopted = sdscatfmt(sdsempty(), "%u", 12u);
    EXPECT_STREQ(adopted.c_str(), "12");
}

TEST(String, OrderIsBytewiseUnsigned) {
    struct Case {
        char const* a;
        char const* b;
    } const cases[] = {{"ab", "abc"}, {"abc", "abd"}, {"a", "\x80"}, {"", "a"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_TRUE(String(c.a) < String(c.b));
        EXPECT_FALSE(String(c.b) < String(c.a));
    }
    EXPECT_FALSE(String("abc") < String("abc"));
}

TEST(String, EqualityNeedsSameBytesAndLength) {
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_FALSE(String("abc") == String("ab"));
    EXPECT_FALSE(String("ab\0x", 4u) == String("ab\0y", 4u));
}

TEST(String, CopyAndMove) {
    String a("hello");
    String b(a);
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.raw(), b.raw());

    String c(std::move(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_STREQ(c.c_str(), "hello");

    a = String("again"); // assigning to a moved-from string is valid
    EXPECT_STREQ(a.c_str(), "again");
    b = c;
    EXPECT_STREQ(b.c_str(), "hello");
    b = std::move(c);
    EXPECT_TRUE(c.isNull());
    String& same = b;
    b = same; // self-assignment keeps the content
    EXPECT_STREQ(b.c_str(), "hello");
}

// Replacing the bytes in place: a null string gets a buffer; once grown for a text, the
// buffer is kept for any that fits (the same pointer), and a longer text grows it.
TEST(String, AssignAndFormatReuseTheBuffer) {
    String s;
    s.assign(StringView("first text", 10));
    EXPECT_STREQ(s.c_str(), "first text");
    s.setFormatted("%u/%u %.2f", 17u, 40u, 12.25);
    EXPECT_STREQ(s.c_str(), "17/40 12.25");
    sds const kept = s.raw();
    s.assign(StringView("a\0b", 3));
    EXPECT_TRUE(s == String("a\0b", 3u));
    s.setFormatted("%u/%u %.2f", 7u, 40u, 1.5);
    EXPECT_STREQ(s.c_str(), "7/40 1.50");
    EXPECT_EQ(s.raw(), kept);
    s.setFormatted("%s", "a text longer than any before it, so the buffer has to grow");
    EXPECT_STREQ(s.c_str(), "a text longer than any before it, so the buffer has to grow");

    String n;
    n.setFormatted("%d", -3);
    EXPECT_STREQ(n.c_str(), "-3");
}

TEST(StringView, EqualityShortCuts) {
    char const bytes[] = "abcabc";
    // Different sizes: unequal without reading (the bytes are invalid here on purpose).
    EXPECT_FALSE(StringView(nullptr, 2) == StringView(nullptr, 3));
    // Same pointer and size: equal without reading.
    EXPECT_TRUE(StringView(nullptr, 3) == StringView(nullptr, 3));
    // Equal bytes at different addresses.
    EXPECT_TRUE(StringView(bytes, 3) == StringView(bytes + 3, 3));
    EXPECT_TRUE(StringView(bytes, 3) != StringView(bytes + 1, 3));
    constexpr StringView literal = "menu";
    static_assert(literal.size == 4);
}

TEST(StringHash, MurmurHash64AVectors) {
    struct Case {
        StringView input;
        uint64_t expected;
        uint32_t low32; // what a 32-bit size_t keeps, as on the device
    } const cases[] = {
        {"abc", 0xce08a02f9b3158b5ull, 0x9b3158b5u},
        {"", 0x9bfae0a4e613fc3cull, 0xe613fc3cu},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(StringHash::hash64(c.input), c.expected);
        EXPECT_EQ(StringHash{}(c.input), static_cast<size_t>(c.expected));
        EXPECT_EQ(static_cast<uint32_t>(StringHash{}(c.input)), c.low32);
        if constexpr (sizeof(size_t) == 4) {
            EXPECT_EQ(StringHash{}(c.input), c.low32);
        }
    }
}

TEST(StringHash, EveryTailLengthAndBlockMatters) {
    // Each prefix of a 17-byte string (two blocks and every tail length) hashes apart.
    char const text[] = "0123456789abcdefg";
    absl::flat_hash_map<uint64_t, size_t> seen;
    for (size_t n = 0; n <= 17; ++n) {
        auto [it, inserted] = seen.emplace(StringHash::hash64(StringView(text, n)), n);
        EXPECT_TRUE(inserted) << "prefix " << n << " collides with " << it->second;
    }
}

TEST(StringHash, MapLooksUpByView) {
    absl::flat_hash_map<String, int, StringHash, StringEq> map;
    map.emplace(String("menu"), 1);
    StringView key("menu");
    auto it = map.find(key);
    ASSERT_NE(it, map.end());
    EXPECT_EQ(it->second, 1);
    EXPECT_EQ(map.find(StringView("men")), map.end());
}

} // namespace
