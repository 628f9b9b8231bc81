#pragma once

// The page's own files (HTML, CSS, JavaScript), built into the program from
// src/web/assets/ (embed_assets.cmake), so the server needs no folder of
// its own and nothing is fetched from elsewhere.

#include <string_view>

namespace wurlo::web {

struct WebAsset {
    std::string_view path;  // as requested, "/wurlo.js"
    std::string_view contentType;
    std::string_view bytes;
};

// nullptr for a path that is not one of them.
[[nodiscard]] const WebAsset* findWebAsset(std::string_view path);

}  // namespace wurlo::web
