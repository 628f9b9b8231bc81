#pragma once

// Newest versions only: model files are named "<model>.prt.<version>" or
// "<model>.asm.<version>", and every save adds a file with a higher version.
// Of the files of one model and type in one folder, only those with the
// highest version are kept.
//
// Model name and type compare without regard to ASCII case (the files are
// the same model on a file system that ignores case); the folder compares
// exactly. Versions compare by their value, so x.prt.12 is newer than
// x.prt.7 and as new as x.prt.012 (files of equal version are all kept).
// A name without a version after its type (x.prt.old, x.prt.) cannot be
// ranked and is always kept.

#include <string>
#include <vector>

namespace wurlo {

// The entries to keep, in their order. Entries are full paths; the folder is
// everything before the last separator ("/", and on Windows also "\").
[[nodiscard]] std::vector<std::string> latestVersionsOnly(const std::vector<std::string>& paths);

}  // namespace wurlo
