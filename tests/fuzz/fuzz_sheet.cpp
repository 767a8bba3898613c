// Fuzzes the sprite-sheet reader: any bytes as a .t3x give a null sheet or a sheet whose
// images are exactly what the file holds, never a crash or an allocation out of bounds.
#include <cstddef>
#include <cstdint>

#include "core/sheet.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    auto sheet = platform::parseSheet(data, size, "romfs:/gfx/fuzz.t3x");
    if (!sheet) {
        return 0;
    }
    require(!sheet->images.empty() && sheet->images.size() <= platform::T3X_MAX_IMAGES,
            "a sheet holds 1 to 4096 images");
    size_t total = 12;
    for (platform::SheetImage const& image : sheet->images) {
        require(image.width > 0 && image.height > 0 && image.width <= platform::T3X_MAX_SIDE &&
                    image.height <= platform::T3X_MAX_SIDE,
                "an image has a size within the limits");
        require(image.rgba.size() == size_t(image.width) * image.height * 4,
                "an image holds its pixels");
        total += 4 + image.rgba.size();
    }
    require(total == size, "the images are the whole file");
    return 0;
}
