#pragma once

// The 64-bit XXH3 hash the index keeps of each file's contents, and the one
// that assigns a file to a shard by its relative path.

#include <cstdint>
#include <string_view>

namespace wurlo::index {

[[nodiscard]] uint64_t contentHash(std::string_view bytes);

// The shard (0 .. count-1) of a path relative to the scanned folder, with
// "/" between folders on every platform, so that shards agree everywhere.
[[nodiscard]] int shardOfPath(std::string_view relativePath, int count);

}  // namespace wurlo::index
