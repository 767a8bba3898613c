// Hash and equality functors for maps keyed by String or StringView.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/stringview.h"

// MurmurHash64A of the bytes, seed 0xe17a1465; the low bits are kept for size_t.
struct StringHash {
    using is_transparent = void;
    static uint64_t hash64(StringView view);
    size_t operator()(StringView view) const { return static_cast<size_t>(hash64(view)); }
};

struct StringEq {
    using is_transparent = void;
    bool operator()(StringView a, StringView b) const { return a == b; }
};
