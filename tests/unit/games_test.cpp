// The sprint records file: the encoding, per-record validation, decoding failures, and the
// loader and saver threads.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/games.h"
#include "config/mpack.h"
#include "config/savelock.h"
#include "platform/testhooks.h"
#include "platform/thread.h"
#include "support/support.h"
#include "unit/config_files.h"

using savefiles::hex;
using savefiles::str;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

char const* const SOURCE = "src/config/games.cpp";
constexpr u64 WAIT_NS = 30'000'000'000ull;

std::string f64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string out = hex("cb");
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(char(bits >> shift));
    }
    return out;
}

std::string bigEndian(uint64_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(char(value >> shift));
    }
    return out;
}

std::string u32(uint32_t value) {
    return hex("ce") + bigEndian(value, 4);
}

// The shortest unsigned form.
std::string uintBytes(uint64_t value) {
    if (value < 128) {
        return std::string(1, char(value));
    }
    if (value < 256) {
        return hex("cc") + bigEndian(value, 1);
    }
    if (value < 65536) {
        return hex("cd") + bigEndian(value, 2);
    }
    if (value < (1ull << 32)) {
        return u32(uint32_t(value));
    }
    return hex("cf") + bigEndian(value, 8);
}

std::string entries(std::vector<std::pair<std::string, std::string>> const& pairs) {
    std::string out(1, char(0x80 | pairs.size()));
    for (auto const& [key, value] : pairs) {
        out += str(key) + value;
    }
    return out;
}

// A record as the game writes it (dates not negative).
std::string record(double time, uint64_t date, double pps, uint16_t lines = 20) {
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"time", f64(time)}, {"date", uintBytes(date)}, {"pps", f64(pps)}};
    if (lines != 20) {
        pairs.emplace_back("lines", uintBytes(lines));
    }
    return entries(pairs);
}

std::string array(std::vector<std::string> const& elements) {
    size_t n = elements.size();
    std::string out = n < 16      ? std::string(1, char(0x90 | n))
                      : n < 65536 ? hex("dc") + bigEndian(n, 2)
                                  : hex("dd") + bigEndian(n, 4);
    for (std::string const& e : elements) {
        out += e;
    }
    return out;
}

SavedGame game(double time, int64_t date, double pps, uint16_t lines = 20) {
    return SavedGame{time, pps, date, lines};
}

std::string recordsFile(std::vector<SavedGame> const& games) {
    std::vector<std::string> elements;
    for (SavedGame const& g : games) {
        elements.push_back(record(g.time, uint64_t(g.date), g.pps, g.lines));
    }
    return array(elements);
}

// The store's list or a plain one.
template <class List>
void expectGames(List const& actual, std::vector<SavedGame> const& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].time, expected[i].time) << i;
        EXPECT_EQ(actual[i].pps, expected[i].pps) << i;
        EXPECT_EQ(actual[i].date, expected[i].date) << i;
        EXPECT_EQ(actual[i].lines, expected[i].lines) << i;
    }
}

const uint32_t DATE = 1700000000;

// The records once the loader has ended; all() itself never waits for it.
Records const& loaded(Games& games) {
    EXPECT_TRUE(games.waitForLoad(WAIT_NS));
    return games.all();
}

class GamesFile : public savefiles::SaveFileTest {
protected:
    GamesFile() : SaveFileTest("games.mp", SOURCE) {}
    size_t count(size_t from, std::string const& message) const {
        auto lines = ownLines(from);
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](auto& l) { return l.message == message; }));
    }
    // Many records, so that a save takes a while.
    // Pushed in the table's order (goals 20, 40 and 60, each slower than the last), so
    // each lands at the end.
    static void fill(Games& games, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            games.push(
                game(10.0 + double(i), DATE + int64_t(i), 1.5, uint16_t(20 + i * 3 / n * 20)));
        }
    }
};

TEST_F(GamesFile, AMissingFileIsCreatedEmpty) {
    {
        Games games;
        EXPECT_TRUE(games.all().empty());
        EXPECT_FALSE(games.failed());
    }
    EXPECT_EQ(readFile(path()), hex("90"));
    EXPECT_EQ(savefiles::messages(ownLines(), "INFO"),
              (std::vector<std::string>{"Loading games", "Creating games file", "Saving games",
                                        "Saved games"}));
}

// In the table's order: the 20-line record pushed second comes first.
TEST_F(GamesFile, RecordsAreWrittenAsMapsInFieldOrder) {
    Games games;
    games.push(game(25.5, DATE, 2.0, 40));
    games.push(game(30.0, DATE + 1, 1.25));
    games.save();
    games.waitForSave();
    std::string expected = hex("92 83") + str("time") + f64(30.0) + str("date") +
                           hex("ce 65 53 f1 01") + str("pps") + f64(1.25) + hex("84") +
                           str("time") + hex("cb 40 39 80 00 00 00 00 00") + str("date") +
                           hex("ce 65 53 f1 00") + str("pps") + hex("cb 40 00 00 00 00 00 00 00") +
                           str("lines") + hex("28");
    EXPECT_EQ(readFile(path()), expected);
    EXPECT_FALSE(fileExists(path() + ".tmp"));
}

TEST_F(GamesFile, DatesTakeTheirShortestForm) {
    struct Case {
        int64_t date;
        char const* bytes;
    } const cases[] = {
        {0, "00"}, {200, "cc c8"}, {1ll << 40, "cf 00 00 01 00 00 00 00 00"}, {-1, "ff"}};
    for (Case const& c : cases) {
        Games games;
        games.replace({});
        games.push(game(1.0, c.date, 1.0));
        mpack_writer_t writer;
        games.serialize(writer);
        ASSERT_EQ(writer.finish(), mpack_ok);
        std::string expected = hex("91 83") + str("time") + f64(1.0) + str("date") + hex(c.bytes) +
                               str("pps") + f64(1.0);
        EXPECT_EQ(std::string(writer.data(), writer.size()), expected) << c.date;
    }
}

TEST_F(GamesFile, SavedRecordsReadBack) {
    std::vector<SavedGame> saved = {game(25.5, DATE, 2.0, 40), game(61.0, DATE + 9, 0.5, 20),
                                    game(1e-3, 0, 0.0, 9999), game(3.0, 1ll << 40, 4.0, 65535)};
    {
        Games games;
        for (SavedGame g : saved) {
            games.push(std::move(g));
        }
        games.save();
    }
    size_t from = logLength();
    Games games;
    std::vector<SavedGame> inTableOrder = saved;
    std::stable_sort(inTableOrder.begin(), inTableOrder.end());
    expectGames(loaded(games), inTableOrder);
    EXPECT_FALSE(games.failed());
    auto lines = ownLines(from);
    EXPECT_TRUE(savefiles::messages(lines, "WARN").empty());
    EXPECT_TRUE(savefiles::messages(lines, "ERROR").empty());
    EXPECT_TRUE(savefiles::hasMessage(lines, "Loaded games"));
}

// Files that decode: invalid records are dropped one by one and the file is rewritten
// without them, once it is kept as ".bad"; odd "lines" read as 20.
TEST_F(GamesFile, RecordsAreValidatedOneByOne) {
    std::string good = record(30.0, DATE, 1.0, 40);
    struct Case {
        char const* name;
        std::string file;
        std::vector<SavedGame> loaded;
        std::vector<unsigned> discarded; // indices
    } const cases[] = {
        {"no records", hex("90"), {}, {}},
        {"no pps at index 2",
         array({good, record(31, DATE, 1), entries({{"time", f64(5)}, {"date", u32(DATE)}}), good}),
         {game(31, DATE, 1), game(30, DATE, 1, 40), game(30, DATE, 1, 40)},
         {2}},
        {"time as an integer",
         array({entries({{"time", hex("1e")}, {"date", u32(DATE)}, {"pps", f64(1)}}), good}),
         {game(30, DATE, 1, 40)},
         {0}},
        {"time as a float 32",
         array({good,
                entries({{"time", hex("ca 41 f0 00 00")}, {"date", u32(DATE)}, {"pps", f64(1)}})}),
         {game(30, DATE, 1, 40)},
         {1}},
        {"pps as a float 32",
         array({entries({{"time", f64(2)}, {"date", u32(DATE)}, {"pps", hex("ca 3f 80 00 00")}})}),
         {},
         {0}},
        {"no date", array({entries({{"time", f64(2)}, {"pps", f64(1)}})}), {}, {0}},
        {"a negative date",
         array({entries({{"time", f64(2)}, {"date", hex("ff")}, {"pps", f64(1)}})}),
         {},
         {0}},
        {"a date in a signed form",
         array({entries({{"time", f64(2)}, {"date", hex("d2 65 53 f1 00")}, {"pps", f64(1)}})}),
         {},
         {0}},
        {"an element that is no map",
         array({hex("05"), good, hex("90")}),
         {game(30, DATE, 1, 40)},
         {0, 2}},
        {"lines as a string",
         array({entries(
             {{"time", f64(2)}, {"date", u32(DATE)}, {"pps", f64(1)}, {"lines", str("40")}})}),
         {game(2, DATE, 1)},
         {}},
        {"lines in a signed form",
         array({entries(
             {{"time", f64(2)}, {"date", u32(DATE)}, {"pps", f64(1)}, {"lines", hex("d0 28")}})}),
         {game(2, DATE, 1)},
         {}},
        {"lines in uint 16",
         array({entries({{"lines", hex("cd 27 0f")},
                         {"pps", f64(1)},
                         {"date", u32(DATE)},
                         {"time", f64(2)}})}),
         {game(2, DATE, 1, 9999)},
         {}},
        {"other keys",
         array({entries(
             {{"time", f64(2)}, {"who", str("me")}, {"date", u32(DATE)}, {"pps", f64(1)}})}),
         {game(2, DATE, 1)},
         {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.file);
        std::filesystem::remove(path() + ".bad");
        size_t from = logLength();
        {
            Games games;
            expectGames(loaded(games), c.loaded);
            games.waitForSave();
            EXPECT_FALSE(games.failed());
        }
        auto lines = ownLines(from);
        std::vector<std::string> warnings;
        for (unsigned index : c.discarded) {
            warnings.push_back("Found invalid game at index " + std::to_string(index) +
                               ", discarding");
        }
        if (!c.discarded.empty()) {
            warnings.push_back("Saving due to discarded games");
        }
        EXPECT_EQ(savefiles::messages(lines, "WARN"), warnings);
        EXPECT_TRUE(savefiles::messages(lines, "ERROR").empty());
        EXPECT_TRUE(savefiles::hasMessage(lines, "Loaded games"));
        if (c.discarded.empty()) {
            EXPECT_EQ(readFile(path()), c.file) << "rewritten";
            EXPECT_FALSE(fileExists(path() + ".bad"));
        } else {
            EXPECT_EQ(readFile(path()), recordsFile(c.loaded));
            // The file as it was, dropped records and all.
            EXPECT_EQ(readFile(path() + ".bad"), c.file);
        }
    }
}

// Files that do not decode: the error code, a rewrite from the records read before the
// error, the bytes kept as ".bad", the flag.
TEST_F(GamesFile, UndecodableFilesAreKeptAndRewritten) {
    std::string good = record(30.0, DATE, 1.0, 40);
    std::string wideLines = entries(
        {{"time", f64(2)}, {"date", u32(DATE)}, {"pps", f64(1)}, {"lines", hex("ce 00 01 00 00")}});
    struct Case {
        char const* name;
        std::string file;
        unsigned code;
        std::vector<SavedGame> loaded;
    } const cases[] = {
        {"a map", hex("80"), 5, {}},
        {"a map of records", entries({{"a", good}}), 5, {}},
        {"an empty file", "", 3, {}},
        {"truncated", array({good, good}).substr(0, 50), 3, {}},
        {"lines above 16 bits", array({good, wideLines, good}), 5, {game(30, DATE, 1, 40)}},
        {"a date above 63 bits",
         array({good, entries({{"time", f64(2)},
                               {"date", hex("cf 80 00 00 00 00 00 00 00")},
                               {"pps", f64(1)}})}),
         5,
         {game(30, DATE, 1, 40)}},
        {"time given twice",
         array(
             {entries({{"time", f64(2)}, {"time", f64(3)}, {"date", u32(DATE)}, {"pps", f64(1)}})}),
         9,
         {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.file);
        std::filesystem::remove(path() + ".bad");
        size_t from = logLength();
        {
            Games games;
            expectGames(loaded(games), c.loaded);
            games.waitForSave();
            EXPECT_TRUE(games.failed());
        }
        auto lines = ownLines(from);
        EXPECT_EQ(savefiles::messages(lines, "ERROR"),
                  std::vector<std::string>{"Failed to decode games, error code " +
                                           std::to_string(c.code)});
        EXPECT_TRUE(savefiles::messages(lines, "WARN").empty());
        EXPECT_FALSE(savefiles::hasMessage(lines, "Loaded games"));
        EXPECT_EQ(readFile(path()), recordsFile(c.loaded));
        EXPECT_EQ(readFile(path() + ".bad"), c.file);
    }
}

TEST_F(GamesFile, AFileThatFailsAsAWholeHasNoRecordLookedAt) {
    std::string noPps = entries({{"time", f64(5)}, {"date", u32(DATE)}});
    // A trailing byte after an array holding an invalid record and a valid one.
    writeFile(path(), array({noPps, record(1, 1, 1)}) + hex("00"));
    {
        Games games;
        EXPECT_TRUE(loaded(games).empty());
        games.waitForSave();
    }
    auto lines = ownLines();
    EXPECT_TRUE(savefiles::messages(lines, "WARN").empty());
    EXPECT_EQ(savefiles::messages(lines, "ERROR"),
              std::vector<std::string>{"Failed to decode games, error code 3"});
    EXPECT_EQ(readFile(path()), hex("90"));
}

TEST_F(GamesFile, RecordsSortByGoalThenTime) {
    std::vector<SavedGame> games = {game(60, 1, 1, 40), game(30, 2, 1, 20), game(25, 3, 1, 20)};
    std::sort(games.begin(), games.end());
    expectGames(games, {game(25, 3, 1, 20), game(30, 2, 1, 20), game(60, 1, 1, 40)});
}

TEST_F(GamesFile, AFailedWriteLeavesTheOldFileAndSaysSo) {
    Games games;
    games.waitForSave();
    savefiles::blockTemporaries(path());
    size_t from = logLength();
    games.push(game(1, 1, 1));
    games.save();
    games.waitForSave();
    auto lines = ownLines(from);
    EXPECT_EQ(savefiles::messages(lines, "ERROR"),
              std::vector<std::string>{"Failed to write sdmc:/3ds/blokfal/games.mp"});
    EXPECT_FALSE(savefiles::hasMessage(lines, "Saved games"));
    EXPECT_EQ(readFile(path()), hex("90"));
}

// ---- threads ----

TEST_F(GamesFile, ASecondSaveWaitsOnlyForARunningSaver) {
    Games games;
    fill(games, 1000);
    games.waitForSave();

    size_t from = logLength();
    games.save();
    games.waitForSave();
    games.save();
    games.waitForSave();
    EXPECT_EQ(count(from, "Waiting for previous save thread to finish..."), 0u);

    from = logLength();
    // The lock file is held until the second save says it waits, so the first saver (waiting
    // for the lock) is surely still running when the second is asked for.
    std::atomic<int> lockState{0}; // 1 held, 2 not to be had
    std::thread holder([&] {
        SaveLock other(SaveLock::NOT);
        lockState = other.held() ? 1 : 2;
        auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (other.held() && std::chrono::steady_clock::now() < giveUp &&
               count(from, "Waiting for previous save thread to finish...") == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    while (lockState == 0) {
        std::this_thread::yield();
    }
    EXPECT_EQ(lockState, 1);
    games.save();
    games.push(game(9, 9, 9)); // in the second list only
    games.save();
    games.waitForSave();
    holder.join();
    EXPECT_EQ(count(from, "Waiting for previous save thread to finish..."), 1u);
    // The running saver goes on to the latest list asked for (after the first, had it begun).
    Games again;
    EXPECT_EQ(loaded(again).size(), 1001u);
}

TEST_F(GamesFile, ThreadsClearTheirHandles) {
    {
        Games games;
        games.push(game(1, 1, 1));
        games.save();
    }
    Games games;
    loaded(games);
    EXPECT_EQ(games.getLoadThread(), nullptr);
    games.save();
    games.waitForSave();
    EXPECT_EQ(games.getSaveThread(), nullptr);
}

// The program entry joins the handles it reads; they must stay valid after their thread
// ended and cleared them.
TEST_F(GamesFile, AHandleOutlivesItsThread) {
    Games games;
    fill(games, 20000);
    games.save();
    Thread saver = games.getSaveThread();
    games.waitForSave();
    EXPECT_EQ(threadJoin(saver, WAIT_NS), 0);
    EXPECT_EQ(threadJoin(games.getLoadThread(), WAIT_NS), 0);
    EXPECT_EQ(threadJoin(games.getSaveThread(), WAIT_NS), 0);
}

TEST_F(GamesFile, ARecordPushedDuringTheLoadTakesItsPlaceAmongTheLoadedOnes) {
    {
        Games games;
        fill(games, 50000);
        games.save();
    }
    Games games;
    // The loader may still be reading the file: the new record (the fastest) must still be
    // there once all of them are, in its place.
    games.push(game(1, 7, 1));
    Records const& all = loaded(games);
    ASSERT_EQ(all.size(), 50001u);
    EXPECT_EQ(all.front().date, 7);
    EXPECT_EQ(all[1].date, DATE);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST_F(GamesFile, ASaveWritesTheListAsItWasWhenCalled) {
    Games games;
    fill(games, 50000);
    std::vector<SavedGame> snapshot(games.all().begin(), games.all().end());
    games.save();
    // Grow while the saver runs, as new sprints would: in front, inside and at the end.
    games.push(game(2, 2, 2));
    games.push(game(10.5, 3, 2));
    games.push(game(1e6, 4, 2, 60));
    games.waitForSave();
    EXPECT_EQ(readFile(path()), recordsFile(snapshot));
}

TEST_F(GamesFile, DestroyingGamesFinishesItsSaves) {
    std::vector<SavedGame> expected;
    {
        Games games;
        fill(games, 20000);
        expected.assign(games.all().begin(), games.all().end());
        games.save();
        games.save();
    }
    Games games;
    expectGames(loaded(games), expected);
    EXPECT_FALSE(games.failed());
}

TEST_F(GamesFile, ManySavesInARow) {
    Games games;
    for (int i = 0; i < 200; ++i) {
        games.push(game(double(i), i, 1));
        games.save();
    }
    games.waitForSave();
    std::vector<SavedGame> all(games.all().begin(), games.all().end());
    EXPECT_EQ(readFile(path()), recordsFile(all));
}

// Another copy of the program saved since the load: a save writes the file's records that
// the list lacks too, in their places (after the list's equals), each as often as the list
// or the file holds it, whichever is more; the list itself stays as it was.
TEST_F(GamesFile, ASaveKeepsWhatAnotherCopySavedMeanwhile) {
    SavedGame const a = game(30, DATE, 1), b = game(40, DATE + 1, 1);
    SavedGame const aTwin = game(30, DATE + 2, 2); // equal to a in the table's order
    SavedGame const d = game(10, DATE + 3, 1, 40);
    struct Case {
        char const* name;
        std::vector<SavedGame> list, file, written;
    } const cases[] = {
        {"the file is empty", {a, b}, {}, {a, b}},
        {"the file is the list", {a, b}, {a, b}, {a, b}},
        {"the file is part of the list", {a, b, d}, {b}, {a, b, d}},
        {"another copy's records among ours", {b}, {a, b, d}, {a, b, d}},
        {"one the file holds twice", {a, b}, {a, a, b}, {a, a, b}},
        {"one the list holds twice", {a, a, b}, {a, b}, {a, a, b}},
        {"the file's equal of ours after it", {a, b}, {aTwin}, {a, aTwin, b}},
        {"ours before the file's equal", {aTwin, b}, {a}, {aTwin, a, b}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), recordsFile({}));
        Games games;
        loaded(games);
        games.replace(c.list);
        writeFile(path(), recordsFile(c.file));
        games.save();
        games.waitForSave();
        EXPECT_EQ(readFile(path()), recordsFile(c.written));
        expectGames(games.all(), c.list);
    }
}

// ---- storage that stalls while the records load ----

class GamesSlowLoad : public GamesFile {
protected:
    void SetUp() override {
        GamesFile::SetUp();
        writeFile(path(), recordsFile(old));
        host::holdFileReads("sdmc:/3ds/blokfal/games.mp");
    }
    void TearDown() override { host::releaseFileReads(); }
    std::vector<SavedGame> old = {game(30, DATE, 1, 40), game(31, DATE + 1, 1)};
    SavedGame fresh = game(5, DATE + 2, 2);
};

// Nothing waits for the card, nothing is written before the load has ended, and the record
// of a sprint finished meanwhile is saved with the loaded ones.
TEST_F(GamesSlowLoad, ASaveAskedForDuringTheLoadWaitsForItAndLosesNothing) {
    Games games;
    games.push(SavedGame(fresh));
    games.save();
    EXPECT_EQ(games.getSaveThread(), nullptr);
    EXPECT_FALSE(games.waitForLoad(0));
    expectGames(games.all(), {fresh});
    EXPECT_FALSE(games.takeLoaded());
    EXPECT_EQ(readFile(path()), recordsFile(old));

    host::releaseFileReads();
    EXPECT_TRUE(games.waitForLoad(WAIT_NS));
    EXPECT_FALSE(games.takeLoaded()) << "taken in once";
    games.waitForSave();
    std::vector<SavedGame> all = old;
    all.push_back(fresh);
    std::stable_sort(all.begin(), all.end()); // the table's order
    expectGames(games.all(), all);
    EXPECT_EQ(readFile(path()), recordsFile(all));
    EXPECT_FALSE(games.failed());
}

// The end of the program waits for the card as long as it takes, then saves.
TEST_F(GamesSlowLoad, TheEndWaitsForTheLoadThenSaves) {
    {
        Games games;
        games.push(SavedGame(fresh));
        games.save();
        // Released only once the end has begun waiting.
        std::thread card([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            host::releaseFileReads();
        });
        games.finish();
        card.join();
    }
    std::vector<SavedGame> all = old;
    all.push_back(fresh);
    std::stable_sort(all.begin(), all.end()); // the table's order
    EXPECT_EQ(readFile(path()), recordsFile(all));
}

// An undecodable file that takes long to read: the failure is known when the load ends.
TEST_F(GamesSlowLoad, AFailureIsReportedWhenTheLoadEnds) {
    writeFile(path(), hex("80"));
    Games games;
    EXPECT_FALSE(games.failed());
    games.push(SavedGame(fresh));
    host::releaseFileReads();
    EXPECT_TRUE(games.waitForLoad(WAIT_NS));
    EXPECT_TRUE(games.failed());
    games.waitForSave();
    EXPECT_EQ(readFile(path() + ".bad"), hex("80"));
    EXPECT_EQ(readFile(path()), recordsFile({fresh}));
}

// ---- the card and the files ----

// A card with no room for a second copy of 500 records: the undecodable file is kept aside
// all the same before it is replaced.
TEST_F(GamesFile, AnUndecodableFileIsKeptOnAFullCard) {
    std::vector<SavedGame> many;
    for (int i = 0; i < 500; ++i) {
        many.push_back(game(10 + i, DATE + i, 1));
    }
    std::string broken = recordsFile(many) + hex("c1");
    writeFile(path(), broken);
    signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit full = before;
    full.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    {
        Games games;
        EXPECT_TRUE(loaded(games).empty());
        games.waitForSave();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(readFile(path() + ".bad"), broken);
    EXPECT_EQ(readFile(path()), hex("90"));
}

// Records dropped one by one twice: each time the file as it was is kept, the first copy too.
TEST_F(GamesFile, EachDropKeepsTheFileAsItWas) {
    std::string noPps = entries({{"time", f64(5)}, {"date", u32(DATE)}});
    std::string first = array({record(30, DATE, 1), noPps});
    std::string second = array({noPps, record(31, DATE, 1)});
    for (std::string const& file : {first, second}) {
        writeFile(path(), file);
        Games games;
        loaded(games);
        games.waitForSave();
    }
    EXPECT_EQ(readFile(path() + ".bad"), first);
    EXPECT_EQ(readFile(path() + ".bad.1"), second);
    EXPECT_EQ(readFile(path()), recordsFile({game(31, DATE, 1)}));
}

// A file that is no file: the io error, moved aside as it is, replaced by a real file.
TEST_F(GamesFile, ARecordsFileThatIsNoFileIsMovedAside) {
    testsupport::makeDirs(dataFile(""));
    ASSERT_EQ(symlink("/dev/zero", path().c_str()), 0);
    {
        Games games;
        EXPECT_TRUE(loaded(games).empty());
        EXPECT_TRUE(games.failed());
        games.waitForSave();
    }
    EXPECT_EQ(savefiles::messages(ownLines(), "ERROR"),
              std::vector<std::string>{"Failed to decode games, error code 2"});
    EXPECT_EQ(std::filesystem::read_symlink(path() + ".bad"), "/dev/zero");
    EXPECT_EQ(readFile(path()), hex("90"));
}

} // namespace
