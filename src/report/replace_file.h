#pragma once

// Writing a whole file so that a failure never destroys the file it would
// replace: the bytes go to a temporary file in the same folder, which is then
// renamed over the target. Until the rename, the old file stays as it was;
// after a failure the temporary file is removed again.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace wurlo {

// Writes the bytes to target, replacing an existing file. Returns an empty
// error code on success, else the reason (the folder is missing or not a
// folder, no permission, the target is a folder, the disk is full, ...).
[[nodiscard]] std::error_code replaceFileContents(const std::filesystem::path& target,
                                                  std::string_view bytes);

}  // namespace wurlo
