#include "index/content_hash.h"

#include <xxhash.h>

namespace wurlo::index {

uint64_t contentHash(std::string_view bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

ContentHasher::ContentHasher() : m_state(XXH3_createState()) {
    XXH3_64bits_reset(static_cast<XXH3_state_t*>(m_state));
}

ContentHasher::~ContentHasher() {
    XXH3_freeState(static_cast<XXH3_state_t*>(m_state));
}

void ContentHasher::add(std::string_view bytes) {
    XXH3_64bits_update(static_cast<XXH3_state_t*>(m_state), bytes.data(), bytes.size());
}

uint64_t ContentHasher::value() const {
    return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(m_state));
}

int shardOfPath(std::string_view relativePath, int count) {
    if (count <= 1) return 0;
    return static_cast<int>(contentHash(relativePath) % static_cast<uint64_t>(count));
}

}  // namespace wurlo::index
