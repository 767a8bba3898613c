// sfxgen: synthesises the game's sound effects and writes them as small WAV files.
//
// Usage: sfxgen [--report] DIR NAME...   (writes DIR/NAME.wav for each NAME)
// Mono, 16-bit, 22050 Hz. Every sound is a few notes, each with its own pitch glide and
// envelope; the sum is freed of DC, faded in and out over a few milliseconds (no click
// at either end) and scaled to a common loudness, the quiet ones to a lower one.
// --report prints each file's measured peak, length, DC offset and end samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;
// Ramps at both ends of every sound, in milliseconds.
constexpr double EDGE_MS = 4.0;
// Nothing may come closer to full scale than this (about -1 dBFS).
constexpr double PEAK_LIMIT = 0.89;

enum class Wave { Sine, Triangle, Square, Noise };

struct Note {
    double startMs, lengthMs;
    double freqFrom, freqTo; // glides exponentially from one to the other
    Wave wave;
    double gain;
    double attackMs;
    double decayMs; // time for the level to fall to 1/e; 0 = held
};

struct Sound {
    char const* name;
    double rmsDb; // target loudness, dB below full scale
    std::vector<Note> notes;
};

// Notes of the tempered scale by name, for the tunes.
constexpr double C5 = 523.25, D5 = 587.33, E5 = 659.26, G5 = 783.99, A5 = 880.0, B5 = 987.77;
constexpr double C6 = 1046.5, D6 = 1174.66, E6 = 1318.51, G6 = 1567.98;

std::vector<Sound> sounds() {
    // Line clears: one note per row, each clear starting higher than the last.
    return {
        {"move", -20, {{0, 40, 900, 820, Wave::Triangle, 1, 1.5, 12}}},
        {"rotate", -20, {{0, 70, 620, 940, Wave::Triangle, 1, 2, 30}}},
        {"rotatefail",
         -20,
         {{0, 90, 190, 150, Wave::Square, 1, 2, 40}, {0, 90, 95, 80, Wave::Sine, 0.6, 2, 40}}},
        {"softdrop", -32, {{0, 30, 420, 380, Wave::Sine, 1, 1.5, 10}}},
        {"harddrop",
         -16,
         {{0, 170, 170, 55, Wave::Sine, 1, 1, 60}, {0, 60, 0, 0, Wave::Noise, 0.5, 0.5, 15}}},
        {"lock",
         -19,
         {{0, 90, 320, 210, Wave::Triangle, 1, 1, 25}, {0, 30, 0, 0, Wave::Noise, 0.25, 0.5, 6}}},
        {"hold",
         -20,
         {{0, 60, 660, 660, Wave::Triangle, 1, 2, 40},
          {55, 75, 990, 990, Wave::Triangle, 1, 2, 40}}},
        {"clear1", -17, {{0, 220, C5, C5, Wave::Square, 1, 3, 90}}},
        {"clear2",
         -17,
         {{0, 90, D5, D5, Wave::Square, 1, 3, 60}, {80, 180, G5, G5, Wave::Square, 1, 3, 80}}},
        {"clear3",
         -17,
         {{0, 70, E5, E5, Wave::Square, 1, 3, 50},
          {65, 70, A5, A5, Wave::Square, 1, 3, 50},
          {130, 150, C6, C6, Wave::Square, 1, 3, 70}}},
        {"clear4",
         -16,
         {{0, 60, G5, G5, Wave::Square, 1, 3, 45},
          {55, 60, B5, B5, Wave::Square, 1, 3, 45},
          {110, 60, D6, D6, Wave::Square, 1, 3, 45},
          {165, 125, G6, G6, Wave::Square, 1, 3, 70},
          {165, 125, D6, D6, Wave::Triangle, 0.5, 3, 70}}},
        {"gameover",
         -18,
         {{0, 260, 440, 440, Wave::Square, 1, 4, 200},
          {250, 260, 370, 370, Wave::Square, 1, 4, 200},
          {500, 260, 311, 311, Wave::Square, 1, 4, 200},
          {750, 600, 262, 247, Wave::Square, 1, 4, 350},
          {750, 600, 131, 124, Wave::Sine, 0.7, 4, 350}}},
        {"finish",
         -17,
         {{0, 120, C5, C5, Wave::Square, 1, 3, 90},
          {110, 120, E5, E5, Wave::Square, 1, 3, 90},
          {220, 120, G5, G5, Wave::Square, 1, 3, 90},
          {330, 900, C6, C6, Wave::Square, 1, 4, 450},
          {330, 900, E6, E6, Wave::Triangle, 0.6, 4, 450},
          {330, 900, G5, G5, Wave::Triangle, 0.6, 4, 450}}},
        {"pause",
         -21,
         {{0, 70, 880, 880, Wave::Sine, 1, 2, 40}, {65, 110, 660, 660, Wave::Sine, 1, 2, 60}}},
        {"tap", -22, {{0, 35, 1250, 1150, Wave::Sine, 1, 1.5, 12}}},
        {"back", -22, {{0, 75, 900, 560, Wave::Sine, 1, 2, 30}}},
    };
}

// A band-limited square (odd harmonics up to the ninth) and a triangle, both at peak 1.
double oscillator(Wave wave, double phase) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(phase);
    case Wave::Triangle:
        return (std::sin(phase) - std::sin(3 * phase) / 9 + std::sin(5 * phase) / 25) * 0.93;
    case Wave::Square:
        return (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5 +
                std::sin(7 * phase) / 7 + std::sin(9 * phase) / 9) *
               0.75;
    case Wave::Noise:
        return 0;
    }
    return 0;
}

void render(Note const& note, std::vector<double>& out, std::uint32_t& seed) {
    const size_t start = size_t(note.startMs * RATE / 1000);
    const size_t length = size_t(note.lengthMs * RATE / 1000);
    if (out.size() < start + length) {
        out.resize(start + length, 0.0);
    }
    double const attack = std::max(1.0, note.attackMs * RATE / 1000);
    double const release = std::min(double(length) / 4, 0.012 * RATE); // 12 ms or less
    double phase = 0, low = 0;
    for (size_t i = 0; i < length; ++i) {
        double const t = double(i) / double(length);
        double level = std::min(1.0, (i + 1) / attack);
        if (note.decayMs > 0) {
            level *= std::exp(-(double(i) * 1000 / RATE) / note.decayMs);
        }
        level *= std::min(1.0, double(length - i) / release);
        double v = 0;
        if (note.wave == Wave::Noise) {
            seed = seed * 1664525u + 1013904223u;
            double const white = double(seed >> 8) / double(1u << 24) * 2 - 1;
            low += (white - low) * 0.25; // a dull thump rather than a hiss
            v = low * 2;
        } else {
            double const freq = note.freqFrom * std::pow(note.freqTo / note.freqFrom, t);
            v = oscillator(note.wave, phase);
            phase += 2 * PI * freq / RATE;
        }
        out[start + i] += v * level * note.gain;
    }
}

std::vector<std::int16_t> synthesise(Sound const& sound) {
    std::vector<double> mix;
    std::uint32_t seed = 12345;
    for (Note const& note : sound.notes) {
        render(note, mix, seed);
    }
    // Edge ramps w; the DC c is taken out under them, so sum(w * (x - c)) is 0 exactly.
    const size_t n = mix.size();
    double const edge = EDGE_MS * RATE / 1000;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i) {
        double const d = std::min(double(i), double(n - 1 - i));
        w[i] = d >= edge ? 1.0 : 0.5 - 0.5 * std::cos(PI * d / edge);
    }
    double sw = 0, swx = 0;
    for (size_t i = 0; i < n; ++i) {
        sw += w[i];
        swx += w[i] * mix[i];
    }
    double const dc = sw > 0 ? swx / sw : 0;
    double sumSq = 0, peak = 0;
    for (size_t i = 0; i < n; ++i) {
        mix[i] = w[i] * (mix[i] - dc);
        sumSq += mix[i] * mix[i];
        peak = std::max(peak, std::abs(mix[i]));
    }
    double const rms = std::sqrt(sumSq / double(std::max<size_t>(n, 1)));
    double scale = rms > 0 ? std::pow(10.0, sound.rmsDb / 20) / rms : 0;
    if (peak * scale > PEAK_LIMIT) {
        scale = PEAK_LIMIT / peak;
    }
    std::vector<std::int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) {
        pcm[i] = std::int16_t(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767));
    }
    return pcm;
}

void put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void put32(std::vector<unsigned char>& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

bool writeWav(std::string const& path, std::vector<std::int16_t> const& pcm) {
    const std::uint32_t data = std::uint32_t(pcm.size() * 2);
    std::vector<unsigned char> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, RATE);
    put32(b, RATE * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, data);
    for (std::int16_t s : pcm) {
        put16(b, std::uint16_t(s));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool const ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

void report(char const* name, std::vector<std::int16_t> const& pcm) {
    int peak = 0;
    double sum = 0, sumSq = 0;
    for (std::int16_t s : pcm) {
        peak = std::max(peak, std::abs(int(s)));
        sum += s;
        sumSq += double(s) * s;
    }
    double const n = double(pcm.size());
    std::printf("%-10s %6.1f ms  peak %6.1f dBFS  rms %6.1f dBFS  dc %+8.5f%%  first %d last %d\n",
                name, n * 1000 / RATE, 20 * std::log10(std::max(peak, 1) / 32768.0),
                10 * std::log10(std::max(sumSq / n, 1.0) / (32768.0 * 32768.0)),
                sum / n / 32768.0 * 100, int(pcm.front()), int(pcm.back()));
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool const wantReport = argc > 1 && std::strcmp(argv[1], "--report") == 0;
    if (wantReport) {
        ++first;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: sfxgen [--report] DIR NAME...\n");
        return 2;
    }
    const std::string dir = argv[first];
    const std::vector<Sound> all = sounds();
    for (int i = first + 1; i < argc; ++i) {
        Sound const* sound = nullptr;
        for (Sound const& s : all) {
            if (std::strcmp(s.name, argv[i]) == 0) {
                sound = &s;
            }
        }
        if (sound == nullptr) {
            std::fprintf(stderr, "sfxgen: no sound named %s\n", argv[i]);
            return 1;
        }
        const std::vector<std::int16_t> pcm = synthesise(*sound);
        const std::string path = dir + "/" + sound->name + ".wav";
        if (!writeWav(path, pcm)) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
            return 1;
        }
        if (wantReport) {
            report(sound->name, pcm);
        }
    }
    return 0;
}
