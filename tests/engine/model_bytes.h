#pragma once

// Small model files for the tests, built byte by byte: a filler of a chosen
// byte with pieces written at 1-based positions.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wurlo::test {

struct Piece {
    int64_t position;  // 1-based
    std::string bytes;
};

// The control byte 01 as filler: no extraction keeps it.
inline std::string modelBytes(int64_t size, const std::vector<Piece>& pieces, char filler = '\x01') {
    std::string bytes(static_cast<std::size_t>(size), filler);
    for (const auto& piece : pieces) {
        const auto at = static_cast<std::size_t>(piece.position - 1);
        if (at + piece.bytes.size() > bytes.size()) bytes.resize(at + piece.bytes.size(), filler);
        bytes.replace(at, piece.bytes.size(), piece.bytes);
    }
    return bytes;
}

}  // namespace wurlo::test
