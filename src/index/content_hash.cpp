#include "index/content_hash.h"

#include <xxhash.h>

namespace wurlo::index {

uint64_t contentHash(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

int shardOfPath(std::string_view relativePath, int count) {
    if (count <= 1) return 0;
    return static_cast<int>(contentHash(relativePath) % static_cast<uint64_t>(count));
}

}  // namespace wurlo::index
