#pragma once

// The record holds paths as UTF-8 text (on Linux the native bytes); this
// turns them into file-system paths without a trip through the C locale.

#include <filesystem>
#include <string>

namespace wurlo {

[[nodiscard]] std::filesystem::path nativePath(const std::string& text);

}  // namespace wurlo
