// The controller mappings a player adds beside host.cfg ("gamecontrollerdb.txt"), read within
// a bound before SDL sees them.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Far above SDL's own database (about 2,000 lines for this system, 0.4 MiB): what SDL takes
// in well under a second. A larger file is ignored whole.
constexpr size_t MAX_MAPPINGS_BYTES = size_t(1) << 20;

// The mapping lines of the file meant for this system ("platform:Linux", or none given), ready
// for SDL; empty when there are none. A file that is missing gives nothing quietly; one that
// cannot be read, is no regular file or is larger than the bound gives nothing and the reason
// in `problem`.
std::string readMappings(std::string const& path, std::string& problem);

} // namespace host
