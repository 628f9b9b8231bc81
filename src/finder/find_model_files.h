#pragma once

// The files a folder batch collects, without a window: every "*.prt.*" entry
// below the folder, then every "*.asm.*" entry, each pass in the finder's
// depth-first natural order. Entries are full paths; a folder named like a
// model file is listed like a file, as in the batch run.

#include <string>
#include <vector>

namespace wurlo {

// Throws cFindFileError 9999 when the walk fails; a folder that cannot be
// listed is skipped.
[[nodiscard]] std::vector<std::string> findModelFiles(const std::string& folder);

}  // namespace wurlo
