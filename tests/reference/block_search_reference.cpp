#include "tests/reference/block_search_reference.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace wurlo::reference {

int64_t blockSearchFile(const std::string& sFile, std::string_view text, int64_t lngStart,
                        const std::function<void()>& afterBlock) {
    constexpr int64_t kBlock = 4096;
    // Only regular files are searched; an empty text finds nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sFile, ec) || text.empty()) return 0;
    const auto length = static_cast<int64_t>(std::filesystem::file_size(sFile, ec));
    if (ec) return 0;

    std::ifstream in(sFile, std::ios::binary);
    if (!in) return 0;
    const auto textLength = static_cast<int64_t>(text.size());

    int64_t offset = 0;
    if (lngStart > 1) {
        in.seekg(lngStart - 1);
        offset = lngStart - 1;
    }

    std::string tail;
    int64_t result = 0;
    while (offset < length && result == 0) {
        const int64_t blockLength = offset + kBlock <= length ? kBlock : length - offset;
        std::string block(static_cast<std::size_t>(blockLength), '\0');
        in.read(block.data(), blockLength);
        const std::string window = tail + block;
        const auto found = window.find(text);
        if (found != std::string::npos) {
            const int64_t pos = static_cast<int64_t>(found) + 1;
            result = offset + pos - textLength;
            if (result < 0) result = -result;
        }
        offset += blockLength;
        if (afterBlock) afterBlock();
        tail = static_cast<int64_t>(window.size()) > textLength
                   ? window.substr(window.size() - static_cast<std::size_t>(textLength))
                   : window;
    }
    return result;
}

}  // namespace wurlo::reference
