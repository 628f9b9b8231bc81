#pragma once

// Paths as the record holds them: UTF-8 text (on Linux the native bytes, so
// any file name survives), with "\" and "/" both taken as folder separators
// and the system's own separator added where one is needed.

#include <filesystem>
#include <string>
#include <string_view>

namespace wurlo {

// The folder separator this system adds between folder and file name.
#ifdef _WIN32
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

[[nodiscard]] constexpr bool isFolderSeparator(char c) {
    return c == '\\' || c == '/';
}

[[nodiscard]] constexpr bool endsInFolderSeparator(std::string_view text) {
    return !text.empty() && isFolderSeparator(text.back());
}

// The record's text as a file-system path, and back, without a trip through
// the C locale.
[[nodiscard]] std::filesystem::path toFsPath(const std::string& text);
[[nodiscard]] std::string fromFsPath(const std::filesystem::path& path);

}  // namespace wurlo
