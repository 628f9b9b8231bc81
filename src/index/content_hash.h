#pragma once

// The 64-bit XXH3 hash the index keeps of each file's contents, and the one
// that assigns a file to a shard by its relative path.

#include <cstdint>
#include <string_view>

namespace wurlo::index {

[[nodiscard]] uint64_t contentHash(std::string_view bytes);

// The same hash over bytes that come in pieces.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void add(std::string_view bytes);
    [[nodiscard]] uint64_t value() const;

private:
    void* m_state;  // XXH3_state_t, kept out of this header
};

// The shard (0 .. count-1) of a path relative to the scanned folder, with
// "/" between folders on every platform, so that shards agree everywhere.
[[nodiscard]] int shardOfPath(std::string_view relativePath, int count);

}  // namespace wurlo::index
