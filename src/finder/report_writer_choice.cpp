#include "finder/report_writer_choice.h"

#include <cstdint>

namespace wurlo {

std::size_t reportWriterOf(std::string_view baseName, std::size_t writers) {
    if (writers <= 1) return 0;
    return static_cast<std::size_t>(reportNameKey(baseName) % writers);
}

uint64_t reportNameKey(std::string_view baseName) {
    // FNV-1a over the name with each run of letters folded to one mark.
    uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&](unsigned char c) {
        hash ^= c;
        hash *= 1099511628211ULL;
    };
    constexpr unsigned char kLetters = 0x80;
    bool inLetters = false;
    for (const char ch : baseName) {
        const auto c = static_cast<unsigned char>(ch);
        const bool letter = c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter) {
            if (!inLetters) mix(kLetters);
        } else {
            mix(c);
        }
        inLetters = letter;
    }
    return hash;
}

}  // namespace wurlo
