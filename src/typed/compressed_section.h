#pragma once

// The compressed sections of a model file: a Unix `compress` stream (LZW,
// magic 1F 9D) in place of the section's bytes, decompressed in memory up
// to a bound, since a stream may expand far beyond any section a file
// holds ("decompression bomb"). The decoder is the project's own: the one
// packaged library that reads the format rejects these streams
// (docs/FORMAT.md says why).

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "typed/sections.h"

namespace wurlo::typed {

// No section of a model file seen comes near this once decompressed; a
// stream that would give more is refused before it is read further.
inline constexpr std::size_t kMaxDecompressedSection = std::size_t{64} << 20;

// Whether the bytes start like a `compress` stream.
[[nodiscard]] bool isCompressStream(std::string_view bytes);

// The stream's bytes decompressed. Fails with ErrorKind::Damaged where the
// stream is not one or is broken, and where it would give more than
// `limit` bytes (the message then says "decompression bomb").
// With `enough`, decoding stops once that many bytes are had (the result
// may hold a few more): for a look at the start of a large section.
[[nodiscard]] Result<std::string> decompressSection(std::string_view stream,
                                                    std::size_t limit = kMaxDecompressedSection,
                                                    std::size_t enough = kMaxDecompressedSection + 1);

// The bytes of a listed section as a reader needs them: decompressed where
// it holds a compress stream, else as stored. (The table's data length is
// the decompressed length for kinds a and 12 only, so it bounds nothing.)
[[nodiscard]] Result<std::string> listedSectionBytes(std::string_view data, const ListedSection& section);

}  // namespace wurlo::typed
