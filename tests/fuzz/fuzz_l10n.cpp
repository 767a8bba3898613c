// Fuzzes the language-file decoder: any bytes as a language file load without harm, and
// every text is then served from that language or from English.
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
#include "platform/host.h"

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
    // English always fills in: a key it has is never answered with the key itself.
    for (StringView key : {StringView("menu"), StringView("sprint.info"), StringView("ok")}) {
        String text = l10n->get(key);
        require(text.size() > 0, "a text is never empty");
        require(!(StringView(text) == key), "a key English has is never shown as itself");
    }
    return 0;
}
