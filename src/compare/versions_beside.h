#pragma once

// The versions of a model file that lie beside it in its folder: what the
// window's "Versionen" tab and the web page list for the model in view.

#include <string>
#include <vector>

namespace wurlo::compare {

// The files of `modelFile`'s model and type in its folder, oldest version
// first, `modelFile` among them; just `modelFile` when the folder cannot be
// listed or its name has no version.
[[nodiscard]] std::vector<std::string> versionsBeside(const std::string& modelFile);

}  // namespace wurlo::compare
