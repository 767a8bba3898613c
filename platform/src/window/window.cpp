// The windowed backend (placeholder while the core settles).
#include "window/window.h"

namespace platform {

std::unique_ptr<Backend> makeWindowBackend(int, u64, std::string& error) {
    error = "no window yet";
    return nullptr;
}

} // namespace platform
