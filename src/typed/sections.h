#pragma once

// The named binary sections of a model file ("#LargeText", "#FullMData",
// ...) and the facts of its first line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wurlo::typed {

struct Section {
    std::string name;        // without the '#'
    std::size_t begin = 0;   // first byte of the tagged stream
    std::size_t end = 0;     // one past its last byte
};

// Every section header "#Name\n" followed by a field declaration, in file
// order. A section ends where the next begins, without the "#\n" that some
// releases put before the next header.
[[nodiscard]] std::vector<Section> findSections(std::string_view data);

struct FirstLine {
    std::string modelType;  // empty when the line is not "#UGC:2 TYPE RELEASE ..."
    int release = 0;
};

[[nodiscard]] FirstLine readFirstLine(std::string_view data);

// Stored text as UTF-8: kept where it is valid UTF-8, else read as
// Windows-1252.
[[nodiscard]] std::string storedTextToUtf8(std::string_view bytes);

}  // namespace wurlo::typed
