// The generated sound files as a listener would judge them, in numbers: format, length,
// level, loudness, DC, clean ends, and line clears that rise from one row to four.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

// The zero defaults double as the error value: a file that is not RIFF/WAVE, or whose fmt chunk is
// not plain PCM, leaves rate, channels and bits at 0, and the format assertions then fail.
struct Clip {
    unsigned rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Builds the value from the last byte down, so the hex bytes 22 56 become 0x5622 = 22050. The cast
// to unsigned char stops bytes from 0x80 up from sign-extending over the rest. The caller must
// keep at + bytes inside the string.
unsigned le(std::string const& d, size_t at, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(d[at + size_t(i)]);
    }
    return v;
}

Clip readWav(std::string const& path) {
    std::string const d = testsupport::readFile(path);
    Clip clip;
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) {
        return clip;
    }
    // Walks the chunks after the 12-byte RIFF header in whatever order they come; the condition
    // leaves room for a chunk's 4-byte id and 4-byte size.
    for (size_t at = 12; at + 8 <= d.size();) {
        size_t const size = le(d, at + 4, 4);
        if (d.compare(at, 4, "fmt ") == 0 && le(d, at + 8, 2) == 1) {
            clip.channels = le(d, at + 10, 2);
            clip.rate = le(d, at + 12, 4);
            clip.bits = le(d, at + 22, 2);
        } else if (d.compare(at, 4, "data") == 0) {
            // Stops at the chunk's stated size or at the end of the file, whichever comes first.
            // The sample's high byte is at + 9 + i, so half a sample is dropped.
            for (size_t i = 0; i + 1 < size && at + 9 + i < d.size(); i += 2) {
                clip.samples.push_back(static_cast<int16_t>(le(d, at + 8 + i, 2)));
            }
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return clip;
}

double dbfs(double level) {
    // The floor keeps log10 away from 0 for silence. A level of 32768 gives 0 dB, 16384 about -6.
    return 20 * std::log10(std::max(level, 1e-9) / 32768.0);
}

struct Measure {
    double ms, peakDb, rmsDb, dcPercent;
    int first, last;
    double crossingsPerSecond;
};

// Needs at least one sample and a non-zero rate: front(), back() and the divisions rely on them.
Measure measure(Clip const& c) {
    Measure m{};
    double sum = 0, sumSq = 0, peak = 0;
    int crossings = 0;
    for (size_t i = 0; i < c.samples.size(); ++i) {
        double const s = c.samples[i];
        sum += s;
        sumSq += s * s;
        peak = std::max(peak, std::abs(s));
        // Zero counts as the positive side, so -1 to 0 is a crossing and 0 to 5 is not.
        crossings += i > 0 && (c.samples[i - 1] < 0) != (s < 0);
    }
    double const n = double(c.samples.size());
    m.ms = n * 1000 / c.rate;
    m.peakDb = dbfs(peak);
    m.rmsDb = dbfs(std::sqrt(sumSq / n));
    m.dcPercent = sum / n / 32768 * 100;
    m.first = c.samples.front();
    m.last = c.samples.back();
    m.crossingsPerSecond = crossings / (n / c.rate);
    return m;
}

TEST(SoundFiles, EverySoundIsShortCleanAndOfOneLoudness) {
    struct Case {
        char const* name;
        double maxMs;
        double minRmsDb, maxRmsDb; // the quiet soft-drop step sits well below the rest
    };
    const Case cases[] = {
        {"move", 300, -24, -14},     {"rotate", 300, -24, -14},   {"rotatefail", 300, -24, -14},
        {"softdrop", 300, -36, -28}, {"harddrop", 300, -24, -14}, {"lock", 300, -24, -14},
        {"hold", 300, -24, -14},     {"clear1", 300, -24, -14},   {"clear2", 300, -24, -14},
        {"clear3", 300, -24, -14},   {"clear4", 300, -24, -14},   {"gameover", 1500, -24, -14},
        {"finish", 1500, -24, -14},  {"pause", 300, -24, -14},    {"tap", 300, -24, -14},
        {"back", 300, -24, -14},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Clip const clip = readWav(testsupport::buildRomfs() + "/sfx/" + c.name + ".wav");
        ASSERT_EQ(clip.channels, 1u);
        ASSERT_EQ(clip.bits, 16u);
        ASSERT_EQ(clip.rate, 22050u);
        ASSERT_FALSE(clip.samples.empty());
        Measure const m = measure(clip);
        EXPECT_LT(m.ms, c.maxMs);
        EXPECT_GT(m.ms, 20);
        EXPECT_LE(m.peakDb, -1.0); // headroom: never at full scale
        EXPECT_GE(m.rmsDb, c.minRmsDb);
        EXPECT_LE(m.rmsDb, c.maxRmsDb);
        EXPECT_LT(std::abs(m.dcPercent), 0.1);
        // Ramps at both ends: no step from or to silence.
        EXPECT_LE(std::abs(m.first), 16);
        EXPECT_LE(std::abs(m.last), 16);
        // And the first and last half millisecond stay far below the peak.
        size_t const edge = clip.rate / 2000;
        int peak = 0, edges = 0;
        for (size_t i = 0; i < clip.samples.size(); ++i) {
            int const a = std::abs(int(clip.samples[i]));
            peak = std::max(peak, a);
            // At 22050 Hz edge is 11, so this takes the first 11 and the last 11 samples.
            if (i < edge || i + edge >= clip.samples.size()) {
                edges = std::max(edges, a);
            }
        }
        EXPECT_LT(edges, peak / 10) << "a click at an end";
    }
}

TEST(SoundFiles, LineClearsRiseFromOneRowToFour) {
    // Starting from 0, clear1 just has to cross zero at all; after that, 1000 crossings per second
    // would demand more than 1150 from the next clear.
    double previous = 0;
    for (char const* name : {"clear1", "clear2", "clear3", "clear4"}) {
        Measure const m = measure(readWav(testsupport::buildRomfs() + "/sfx/" + name + ".wav"));
        // Zero crossings follow the pitch: each clear sounds higher than the one before.
        EXPECT_GT(m.crossingsPerSecond, previous * 1.15) << name;
        previous = m.crossingsPerSecond;
    }
}

} // namespace
