// The records list in shared chunks: the table's order through inserts that split chunks,
// indexing and iteration across chunk ends, and copies (the saver's) that later inserts
// leave as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/records.h"

namespace {

constexpr size_t CHUNK = Records::CHUNK;

// A record told apart by its date, ordered by lines and time.
SavedGame record(uint16_t lines, double time, int64_t date) {
    return SavedGame{time, 1.0, date, lines};
}

// The same records in the same order, read both by index and by iteration.
void expectSame(Records const& actual, std::vector<SavedGame> const& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(actual.empty(), expected.empty());
    size_t i = 0;
    for (SavedGame const& game : actual) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(game.date, expected[i].date) << "iterated, at " << i;
        ++i;
    }
    EXPECT_EQ(i, expected.size());
    for (i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].date, expected[i].date) << "indexed, at " << i;
    }
    if (!expected.empty()) {
        EXPECT_EQ(actual.front().date, expected.front().date);
        EXPECT_EQ(actual.back().date, expected.back().date);
    }
}

// What the table's order makes of an insert: after the records it does not come before.
void insertInto(std::vector<SavedGame>& list, SavedGame const& game) {
    list.insert(std::upper_bound(list.begin(), list.end(), game), game);
}

uint64_t nextRandom(uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
}

TEST(Records, InsertsKeepTheTableOrderAcrossChunks) {
    struct Case {
        char const* name;
        SavedGame (*make)(size_t i, uint64_t& rng);
    } const cases[] = {
        {"each after the last",
         [](size_t i, uint64_t&) { return record(20, double(i), int64_t(i)); }},
        {"each before the first",
         [](size_t i, uint64_t&) { return record(20, -double(i), int64_t(i)); }},
        {"all equal: in the order pushed",
         [](size_t i, uint64_t&) { return record(40, 30.0, int64_t(i)); }},
        {"few keys: runs of equals across chunk ends",
         [](size_t i, uint64_t& rng) {
             return record(uint16_t(20 + 20 * (nextRandom(rng) % 3)), double(nextRandom(rng) % 7),
                           int64_t(i));
         }},
        {"random",
         [](size_t i, uint64_t& rng) {
             return record(uint16_t(nextRandom(rng) % 3 == 0 ? 40 : 20),
                           double(nextRandom(rng) % 100000) / 1000.0, int64_t(i));
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        std::vector<SavedGame> expected;
        uint64_t rng = 5;
        // Enough for several splits of a chunk.
        for (size_t i = 0; i < 5 * CHUNK; ++i) {
            SavedGame const game = c.make(i, rng);
            records.insert(game);
            insertInto(expected, game);
        }
        expectSame(records, expected);
    }
}

TEST(Records, ACopyIsNotChangedByLaterInserts) {
    Records records;
    std::vector<SavedGame> expected;
    std::vector<std::pair<Records, std::vector<SavedGame>>> copies;
    uint64_t rng = 9;
    for (size_t i = 0; i < 3 * CHUNK; ++i) {
        if (i % (CHUNK / 2) == 0) {
            copies.emplace_back(records, expected);
        }
        SavedGame const game = record(20, double(nextRandom(rng) % 5000), int64_t(i));
        records.insert(game);
        insertInto(expected, game);
    }
    expectSame(records, expected);
    for (auto const& [copy, then] : copies) {
        SCOPED_TRACE(then.size());
        expectSame(copy, then);
    }
}

TEST(Records, AListIsTakenInWholeChunks) {
    struct Case {
        char const* name;
        size_t count;
    } const cases[] = {
        {"none", 0},
        {"one", 1},
        {"one chunk", CHUNK},
        {"one past a chunk", CHUNK + 1},
        {"many chunks and a part", 3 * CHUNK + 17},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SavedGame> list;
        for (size_t i = 0; i < c.count; ++i) {
            list.push_back(record(20, double(i), int64_t(i)));
        }
        Records records(list);
        expectSame(records, list);

        // Appended after what it holds, and inserted into afterwards.
        std::vector<SavedGame> more;
        for (size_t i = 0; i < c.count; ++i) {
            more.push_back(record(40, double(i), int64_t(c.count + i)));
        }
        std::vector<SavedGame> expected = list;
        expected.insert(expected.end(), more.begin(), more.end());
        records.append(more);
        SavedGame const middle = record(20, 0.5, -1);
        records.insert(middle);
        insertInto(expected, middle);
        expectSame(records, expected);
    }
}

} // namespace
