// StringView: a non-owning byte slice used for constant keys and look-ups.
#pragma once

#include <cstddef>
#include <cstring>

struct StringView {
    char const* data = "";
    size_t size = 0;

    constexpr StringView() = default;
    constexpr StringView(char const* bytes, size_t count) : data(bytes), size(count) {}
    // From a literal: formed at compile time, size without the NUL.
    template <size_t N>
    constexpr StringView(char const (&literal)[N]) : data(literal), size(N - 1) {}
};

inline bool operator==(StringView a, StringView b) {
    if (a.size != b.size) {
        return false;
    }
    if (a.data == b.data) {
        return true;
    }
    return std::memcmp(a.data, b.data, a.size) == 0;
}

inline bool operator!=(StringView a, StringView b) {
    return !(a == b);
}
