#pragma once

// Model names as the index compares them: the model of a file name
// ("Welle.PRT.12" is the model "welle"), and the name forms an index file
// must not have, so that an index can never be written over a model file.

#include <string>
#include <string_view>

namespace wurlo::index {

// The part before ".prt"/".asm" and its version, in ASCII lower case, of a
// file name or path ("x/welle.prt.3" -> "welle"); a name without those
// endings is folded as it is ("WELLE" -> "welle").
[[nodiscard]] std::string modelKey(std::string_view nameOrPath);

// True for a name ending in .prt, .asm, .prt.N or .asm.N (any case, N of
// digits), in the last part of a path.
[[nodiscard]] bool hasModelFileNameForm(std::string_view path);

}  // namespace wurlo::index
