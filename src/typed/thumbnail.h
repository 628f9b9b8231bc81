#pragma once

// The model's preview picture, kept in the section THMB_IMG_MAIN: a JPEG,
// stored as it is or as a compress stream.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "typed/typed_model.h"

namespace wurlo::typed {

// The picture where the file holds a whole one (FF D8 at the section's
// start, FF D9 at its end, and a frame header that gives its size); else
// nullopt. Without `withBytes` the picture's bytes are left out, and a
// compressed one whose table of contents states its length is decoded only
// as far as its frame header (its end is then not looked at).
[[nodiscard]] std::optional<Thumbnail> readThumbnail(std::string_view data, bool withBytes = true);

// The preview picture's bytes of the model file at `path`; empty where it
// has none or cannot be read, or is larger than `largestFile` bytes.
[[nodiscard]] std::string readPreviewOfFile(const std::filesystem::path& path,
                                            std::uintmax_t largestFile = std::uintmax_t{160} << 20);

struct JpegSize {
    int width = 0;
    int height = 0;
};

// The size given by the JPEG's first frame header, or nullopt where the
// bytes hold none before the picture data begins.
[[nodiscard]] std::optional<JpegSize> jpegSize(std::string_view jpeg);

}  // namespace wurlo::typed
