// String: an owning, growable byte string over an sds buffer (one pointer wide).
#pragma once

#include <type_traits>

#include "util/sds.h"
#include "util/stringview.h"

class String {
public:
    // Null string: no buffer; only assigned to, moved from or destroyed.
    String() = default;
    // A valid, allocated string of length 0.
    static String empty();
    // Adopts an sds buffer (as built with sdsempty/sdscatfmt/...), taking ownership.
    // Only a char* itself: a char array (a stack buffer) is copied by String(char const*)
    // instead of being freed later as if it were sds.
    template <typename T>
    requires std::is_same_v<T, char*> String(T const& sdsBuffer) : buf(sdsBuffer) {}
    // That many zero bytes.
    explicit String(unsigned int zeroBytes);
    String(StringView view);
    String(char const* text);
    String(char const* bytes, unsigned int count);
    String(String const& other);
    String(String&& other) noexcept : buf(other.buf) { other.buf = nullptr; }
    String& operator=(String const& other);
    String& operator=(String&& other) noexcept;
    ~String();

    // Replaces the bytes, reusing the buffer while it is large enough (a null string gets
    // one).
    void assign(StringView view);
    // Replaces the bytes with printf-style output, reusing the buffer the same way.
    void setFormatted(char const* format, ...) __attribute__((format(printf, 2, 3)));

    bool operator==(String const& other) const;
    // Byte-wise order, bytes compared unsigned; a prefix sorts first.
    bool operator<(String const& other) const;

    size_t size() const { return buf ? sdslen(buf) : 0; }
    size_t length() const { return size(); }
    bool isNull() const { return buf == nullptr; }
    // The bytes followed by a NUL; "" for a null string.
    char const* c_str() const { return buf ? buf : ""; }
    // The sds buffer itself, for "%S" in sdscatfmt. Null for a null string.
    sds raw() const { return buf; }

    operator StringView() const { return StringView(c_str(), size()); }

private:
    sds buf = nullptr;
};
