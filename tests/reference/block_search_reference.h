#pragma once

// The block-wise text search exactly as the program first did it: the file is
// read in blocks of 4096 bytes from the start position, each block is searched
// behind the tail carried over from the one before, and the result is taken
// from the window position. Kept as the yardstick that the in-memory search
// of the engine must match byte for byte, and as the slow path the benchmarks
// compare against. Not part of the program.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wurlo::reference {

// `text` is Windows-1252 bytes. `afterBlock` runs after every block read,
// where the window once let pending events through.
[[nodiscard]] int64_t blockSearchFile(const std::string& sFile, std::string_view text, int64_t lngStart,
                                      const std::function<void()>& afterBlock = {});

}  // namespace wurlo::reference
