// Fuzzes the language-file decoder: any bytes as a language file load without harm, every
// text is served, and the format texts can be formatted with their callers' arguments.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/l10n.h"
#include "fuzz_support.h"
#include "platform/testhooks.h"
#include "util/sds.h"

namespace {

std::string languageFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/blokfal-fuzz-l10n-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        abort();
    }
    std::string const root = folder;
    std::filesystem::create_directories(root + "/sd/3ds/blokfal");
    std::filesystem::create_directories(root + "/romfs/lang");
    std::filesystem::copy_file(std::string(BLOKFAL_BUILD_ROMFS) + "/lang/en_US.json",
                               root + "/romfs/lang/en_US.json");
    // Millions of loads would otherwise fill the disk with error lines.
    if (symlink("/dev/null", (root + "/sd/3ds/blokfal/log.log").c_str()) != 0) {
        abort();
    }
    languageFile = root + "/romfs/lang/xx_XX.json";
    host::initForTest(root + "/sd", root + "/romfs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    FILE* out = fopen(languageFile.c_str(), "wb");
    require(out != nullptr, "the language file can be written");
    fwrite(data, 1, size, out);
    fclose(out);

    static L10n* l10n = new L10n;
    l10n->loadLanguage(String("xx_XX"));
    // A file may map a key to the key itself, but never serves an empty text.
    for (StringView key : {StringView("menu"), StringView("sprint.info"), StringView("ok")}) {
        require(l10n->get(key).size() > 0, "a text is never empty");
    }
    // The format texts take exactly what their callers pass; the sanitizers catch any
    // other conversion that got through.
    sdsfree(sdscatprintf(sdsempty(), l10n->get("sprint.info").c_str(), 12u, 40u, 3.5, 1.25));
    sdsfree(sdscatprintf(sdsempty(), l10n->get("sprint.times.info").c_str(), 40, 61.5, 2.0,
                         "2024-03-05 17:02:09"));
    sdsfree(sdscatprintf(sdsempty(), l10n->get("results.sprint.time").c_str(), 61.5));
    return 0;
}
