#pragma once

// One scratch file per fuzzing process, for the references that can only
// read from a file. It lives in the temporary folder and goes at exit.

#include <string>
#include <string_view>

namespace wurlo::fuzz {

// Writes the bytes to this process's scratch file and returns its path.
[[nodiscard]] const std::string& writeScratchFile(std::string_view bytes);

}  // namespace wurlo::fuzz
