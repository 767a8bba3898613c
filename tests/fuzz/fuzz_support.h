// Shared set-up of the decoder fuzz targets: a device layer whose log goes nowhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/mpack.h"

// Once per process: a temporary SD folder whose log file is /dev/null.
void setUpDevice();

// Parses the input as a save file would be.
void parse(mpack_tree_t& tree, uint8_t const* data, size_t size);

// Stops the run (a finding) when the condition does not hold.
void require(bool condition, char const* what);
