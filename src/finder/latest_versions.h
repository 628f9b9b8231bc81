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

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wurlo {

// A model file's place in its model's versions.
struct ModelVersion {
    std::string folder;   // everything up to and with the last separator
    std::string model;    // "<name>.<type>" in ASCII lower case: "bracket.prt"
    std::string version;  // the digits, leading zeros removed
};

// Nothing for a name without a version after ".prt."/".asm.".
[[nodiscard]] std::optional<ModelVersion> modelVersionOf(const std::string& path);

// Whether version `a` is lower than `b` (texts as ModelVersion holds them).
[[nodiscard]] bool versionIsLower(std::string_view a, std::string_view b);

// The entries to keep, in their order. Entries are full paths; the folder is
// everything before the last separator ("/", and on Windows also "\").
[[nodiscard]] std::vector<std::string> latestVersionsOnly(const std::vector<std::string>& paths);

}  // namespace wurlo
