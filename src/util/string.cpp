// String: an owning, growable byte string over an sds buffer.
#include "util/string.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

// A String owns one sds buffer or none: copying duplicates it, moving takes it and leaves the
// source null, and the destructor frees it. The sds calls that write may move the buffer, so their
// result is stored back in buf.
String String::empty() {
    return String(sdsempty());
}

// sdsnewlen with a null init zero-fills the bytes.
String::String(unsigned int zeroBytes) : buf(sdsnewlen(nullptr, zeroBytes)) {}

String::String(StringView view) : buf(sdsnewlen(view.data, view.size)) {}

// Stops at the first NUL, unlike the counted constructors, which keep NUL bytes inside.
String::String(char const* text) : buf(sdsnew(text)) {}

String::String(char const* bytes, unsigned int count) : buf(sdsnewlen(bytes, count)) {}

String::String(String const& other) : buf(other.buf ? sdsdup(other.buf) : nullptr) {}

void String::assign(StringView view) {
    buf = buf ? sdscpylen(buf, view.data, view.size) : sdsnewlen(view.data, view.size);
}

void String::setFormatted(char const* format, ...) {
    if (buf) {
        // Clearing keeps the allocation but sets the length to 0; without it the output would be
        // appended to the old text.
        sdsclear(buf);
    } else {
        buf = sdsempty();
    }
    va_list args;
    va_start(args, format);
    buf = sdscatvprintf(buf, format, args);
    va_end(args);
}

String& String::operator=(String const& other) {
    if (this != &other) {
        // The copy is made before the old buffer is freed.
        sds copy = other.buf ? sdsdup(other.buf) : nullptr;
        sdsfree(buf);
        buf = copy;
    }
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        sdsfree(buf);
        buf = other.buf;
        other.buf = nullptr;
    }
    return *this;
}

String::~String() {
    sdsfree(buf);
}

bool String::operator==(String const& other) const {
    return StringView(*this) == StringView(other);
}

bool String::operator<(String const& other) const {
    size_t a = size();
    size_t b = other.size();
    // Only the common length is compared, then the shorter string wins a tie: for "ab" and "abc",
    // c is 0 and 2 < 3 gives true.
    int c = std::memcmp(c_str(), other.c_str(), std::min(a, b));
    return c < 0 || (c == 0 && a < b);
}
