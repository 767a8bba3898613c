// WAV files: the sound effects' RIFF WAVE format, mono 16-bit PCM only.
#pragma once

#include <cstdint>
#include <vector>

// Reads the samples and the rate of a RIFF WAVE file of mono 16-bit PCM at 8 to 48 kHz; null
// on success, else what is wrong (the outputs are then unspecified).
char const* parseWav(std::vector<unsigned char> const& file, std::vector<int16_t>& samples,
                     float& rate);
