#pragma once

// Model names as the index compares them: the model of a file name
// ("Welle.PRT.12" is the model "welle"). Whether a name has a model file's
// form is the finder's hasModelFileName (finder/output_target.h).

#include <string>
#include <string_view>

namespace wurlo::index {

// The part before ".prt"/".asm" and its version, in ASCII lower case, of a
// file name or path ("x/welle.prt.3" -> "welle"); a name without those
// endings is folded as it is ("WELLE" -> "welle").
[[nodiscard]] std::string modelKey(std::string_view nameOrPath);

}  // namespace wurlo::index
