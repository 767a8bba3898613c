// L10n: loads the JSON language files from "romfs:/lang/" and answers look-ups by key.
#include "config/l10n.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <new>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "platform/fs.h"
#include "util/log.h"
#include "util/sds.h"

namespace {

// "romfs:/lang/" + code + ".json" + NUL must fit the 40-byte path buffer.
constexpr size_t PATH_SIZE = 40;
constexpr size_t MAX_CODE = PATH_SIZE - sizeof("romfs:/lang/.json");

// Far above any real language file: a bound on what a broken romfs can make us allocate.
constexpr size_t MAX_FILE_BYTES = size_t(1) << 20;

// Widths and precisions beyond this are refused: a huge one makes the formatting
// allocate that many bytes.
constexpr unsigned MAX_FIELD = 99;

// The texts that their callers use as printf formats, with the arguments those callers
// pass, in order: u unsigned int, d int, f double, s NUL-terminated string.
struct FormatKey {
    StringView key;
    StringView arguments;
};
constexpr FormatKey FORMAT_KEYS[] = {
    {"sprint.info", "uuff"},
    {"sprint.times.info", "dffs"},
    {"results.sprint.time", "f"},
};

// The code becomes part of a file path and comes from the editable settings file.
bool isValidCode(StringView code) {
    if (code.size < 1 || code.size > MAX_CODE) {
        return false;
    }
    for (size_t i = 0; i < code.size; ++i) {
        char c = code.data[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Reads a width or precision; false if it exceeds MAX_FIELD.
bool skipField(char const*& p, char const* end) {
    unsigned value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + unsigned(*p - '0');
        if (value > MAX_FIELD) {
            return false;
        }
    }
    return true;
}

// Whether printf reads exactly these arguments (see FORMAT_KEYS) from the text, with
// behaviour the C standard defines for them. Like printf, it stops at a NUL.
bool formatTakes(StringView text, StringView arguments) {
    size_t taken = 0;
    char const* p = text.data;
    char const* const end = text.data + text.size;
    while (p < end && *p != '\0') {
        if (*p++ != '%') {
            continue;
        }
        if (p < end && *p == '%') {
            ++p;
            continue;
        }
        bool alternate = false;
        bool zeroPad = false;
        for (; p < end && std::strchr("-+ #0", *p) != nullptr && *p != '\0'; ++p) {
            alternate |= *p == '#';
            zeroPad |= *p == '0';
        }
        if (!skipField(p, end)) {
            return false;
        }
        if (p < end && *p == '.') {
            ++p;
            if (!skipField(p, end)) {
                return false;
            }
        }
        // "l" is allowed only where it changes nothing: before a floating conversion.
        bool isLong = p < end && *p == 'l';
        if (isLong) {
            ++p;
        }
        if (p == end) {
            return false;
        }
        char conversion = *p++;
        char kind = 0;
        switch (conversion) {
        case 'd':
        case 'i':
            kind = 'd';
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            kind = 'u';
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            kind = 'f';
            break;
        case 's':
            kind = 's';
            break;
        default: // "*", "n", "c", "p", "$", length modifiers other than "l", ...
            return false;
        }
        if (isLong && kind != 'f') {
            return false;
        }
        // "#" is defined only for o, x, X and the floating conversions; "0" not for s.
        if (alternate && (kind == 'd' || kind == 's' || conversion == 'u')) {
            return false;
        }
        if (zeroPad && kind == 's') {
            return false;
        }
        if (taken == arguments.size || arguments.data[taken] != kind) {
            return false;
        }
        ++taken;
    }
    return taken == arguments.size;
}

// A language file that cannot be used: without English the program cannot go on (FATAL,
// then the exit); another language gives an ERROR, and English stands in for it.
void unusable(bool isEnglish, char const* fatalLine, char const* errorLine) {
    if (isEnglish) {
        LOG(FATAL, "%s", fatalLine);
        exitFatal();
    }
    LOG(ERROR, "%s", errorLine);
}

// The same for a file that does not decode: "Failed to deserialize English JSON: <what>",
// or "Failed to deserialize language JSON: <what>" and a line saying what stands in.
__attribute__((format(printf, 3, 4))) void undecodable(bool isEnglish, char const* instead,
                                                       char const* format, ...) {
    va_list args;
    va_start(args, format);
    sds what = sdscatvprintf(sdsempty(), format, args);
    va_end(args);
    sds fatalLine = sdscatprintf(sdsempty(), "Failed to deserialize English JSON: %s", what);
    sds errorLine =
        sdscatprintf(sdsempty(), "Failed to deserialize language JSON: %s\n%s", what, instead);
    unusable(isEnglish, fatalLine, errorLine);
    sdsfree(errorLine);
    sdsfree(fatalLine);
    sdsfree(what);
}

char const* const FALLING_BACK = "Falling back to English...";

// A text that would read other arguments than its caller passes is dropped, so that
// look-ups fall back to English. English itself must match: it is part of the build.
void checkFormats(L10n::Map& map, bool isEnglish) {
    for (FormatKey const& format : FORMAT_KEYS) {
        auto it = map.find(format.key);
        if (it == map.end() || formatTakes(it->second, format.arguments)) {
            continue;
        }
        undecodable(isEnglish, "Using the English text...",
                    "Value of key \"%s\" is not a valid format", format.key.data);
        map.erase(it);
    }
}

// 1-based line and column of a byte offset. The column counts characters, as an editor
// shows them, not bytes.
void textPosition(char const* bytes, size_t offset, unsigned& line, unsigned& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

// The whole file in one block: its bytes and a NUL, then the bytes once more, because
// in-situ parsing rewrites the first copy and an error position is counted on the second.
// A UTF-8 byte-order mark at the start is left out. size is -1 when the file cannot be read:
// missing, not a regular file, larger than MAX_FILE_BYTES, or more than the memory holds.
std::unique_ptr<char[]> readWhole(char const* path, long& size) {
    size = -1;
    std::vector<char> bytes;
    if (devReadFile(path, MAX_FILE_BYTES, bytes) != 0) {
        return nullptr;
    }
    size_t const skip =
        bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    size_t const n = bytes.size() - skip;
    std::unique_ptr<char[]> block;
    if (n > 0) {
        block.reset(new (std::nothrow) char[2 * n + 1]);
        if (!block) {
            return nullptr;
        }
        std::memcpy(block.get(), bytes.data() + skip, n);
        block[n] = '\0';
        std::memcpy(block.get() + n + 1, block.get(), n);
    }
    size = long(n);
    return block;
}

} // namespace

String L10n::get(StringView key) const {
    auto it = strings.find(key);
    if (it != strings.end()) {
        return it->second;
    }
    if (!english.empty()) {
        auto en = english.find(key);
        if (en != english.end()) {
            return en->second;
        }
    }
    return String(key);
}

void L10n::loadLanguage(String const& code) {
    LOG(INFO, "Loading language %s", code.c_str());
    if (!isValidCode(code)) {
        LOG(ERROR, "Invalid language code, falling back to English...");
        load(EN_US_PATH, String(EN_US));
    } else if (StringView(code) == EN_US) {
        load(EN_US_PATH, code);
    } else {
        char path[PATH_SIZE];
        snprintf(path, sizeof path, "romfs:/lang/%s.json", code.c_str());
        load(path, code);
    }
    LOG(INFO, "Loaded language");
}

void L10n::load(char const* path, String const& code) {
    if (english.empty()) {
        loadFromJson(EN_US_PATH, EN_US, english);
        checkFormats(english, true);
    }
    if (StringView(code) == EN_US) {
        strings = std::move(english);
        english.clear();
        return;
    }
    strings.clear();
    loadFromJson(path, code, strings);
    checkFormats(strings, false);
}

void L10n::loadFromJson(char const* path, StringView code, Map& map) {
    bool const isEnglish = code == EN_US;
    bool fallBack = false;
    long size = -1;
    std::unique_ptr<char[]> buffer = readWhole(path, size);
    if (size < 0) {
        unusable(isEnglish,
                 "Failed to load English JSON into memory, something's gone horribly wrong",
                 "Failed to load language JSON into memory, falling back to English...");
        fallBack = true;
    } else if (size == 0) {
        undecodable(isEnglish, FALLING_BACK, "File is empty");
        fallBack = true;
    } else {
        rapidjson::Document doc;
        doc.ParseInsitu<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
            buffer.get());
        if (doc.HasParseError()) {
            unsigned line = 0;
            unsigned column = 0;
            size_t offset = std::min(doc.GetErrorOffset(), size_t(size));
            textPosition(buffer.get() + size + 1, offset, line, column);
            char const* reason = rapidjson::GetParseError_En(doc.GetParseError());
            undecodable(isEnglish, FALLING_BACK, "%s at %u:%u", reason, line, column);
            fallBack = true;
        } else if (!doc.IsObject()) {
            undecodable(isEnglish, FALLING_BACK, "Root type is not object");
            fallBack = true;
        } else {
            // Counted, not compared: RapidJSON's iterator comparison is ambiguous in C++20.
            auto m = doc.MemberBegin();
            for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i, ++m) {
                char const* key = m->name.GetString();
                if (!m->value.IsString()) {
                    undecodable(isEnglish, FALLING_BACK,
                                "Value of key \"%s\" must be of type string", key);
                    fallBack = true;
                    break;
                }
                if (m->value.GetStringLength() == 0) {
                    continue;
                }
                map[StringView(key, m->name.GetStringLength())] =
                    String(m->value.GetString(), m->value.GetStringLength());
            }
        }
    }
    // English goes into the same map, over whatever the broken file gave.
    if (fallBack) {
        buffer.reset();
        loadFromJson(EN_US_PATH, EN_US, map);
    }
}

absl::btree_set<String> L10n::getCodes() {
    absl::btree_set<String> codes;
    DIR* dir = devOpendir("romfs:/lang/");
    if (dir == nullptr) {
        LOG(FATAL, "Failed to open translation directory! Is the ROMFS messed up?");
        exitFatal();
    }
    while (dirent* entry = readdir(dir)) {
        char const* name = entry->d_name;
        if (name[0] == '.') {
            continue;
        }
        int count = 0;
        sds* parts = sdssplitlen(name, int(strlen(name)), ".", 1, &count);
        if (parts == nullptr || count == 0) {
            LOG(ERROR, "Failed to split filename");
        } else if (count == 1) {
            LOG(WARN, "Found file without extension in translation directory");
        } else if (StringView(parts[count - 1], sdslen(parts[count - 1])) == StringView("json")) {
            codes.insert(String(StringView(parts[0], sdslen(parts[0]))));
        } else {
            LOG(WARN, "Found non-JSON file in translation directory");
        }
        sdsfreesplitres(parts, count);
    }
    closedir(dir);
    return codes;
}

unsigned int L10n::getFlag(String const& code) {
    static absl::flat_hash_map<StringView, unsigned int, StringHash, StringEq> const flags = {
        {"bg_BG", 1}, {"pt_BR", 2}, {"de_DE", 3}, {"ja_JP", 4},  {"pl_PL", 5},  {"ru_RU", 6},
        {"en_US", 7}, {"mk_MK", 8}, {"fr_FR", 9}, {"da_DK", 10}, {"nb_NO", 11}, {"id_ID", 12},
    };
    auto it = flags.find(StringView(code));
    return it == flags.end() ? 13 : it->second;
}
