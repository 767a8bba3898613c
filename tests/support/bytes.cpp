// Bytes in tests: hex both ways, and the record decoder of the records file's first pair.
#include "support/bytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace testsupport {

// Turns hex text into bytes and back, and reads a big-endian double out of them. The record reader
// checks a fixed eight-byte head before it lets the double reader take the next eight bytes.
std::string hex(std::string_view text) {
    std::string bytes;
    int high = -1;
    for (char c : text) {
        int const digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            continue;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(char(high << 4 | digit));
            high = -1;
        }
    }
    // A last digit without a partner is dropped: "85 a" gives one byte.
    return bytes;
}

std::string hexDump(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", b);
        out += buf;
    }
    return out;
}

double bigEndianDouble(std::string_view bytes, size_t at) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) {
        // The first byte ends up highest; at() throws when fewer than eight bytes remain.
        bits = bits << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double storedTime(std::string_view file, unsigned fields) {
    std::string const head = "\x91" + std::string(1, char(0x80 | fields)) + "\xa4time\xcb";
    // The map's count has only four bits in its head byte, hence the limit of 15.
    if (fields > 15 || file.size() < 16 || file.substr(0, 8) != head) {
        return -1;
    }
    return bigEndianDouble(file, 8);
}

} // namespace testsupport
