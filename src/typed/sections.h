#pragma once

// The named binary sections of a model file ("#LargeText", "#FullMData",
// ...) and the facts of its first line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wurlo::typed {

struct Section {
    std::string name;       // without the '#'
    std::size_t begin = 0;  // first byte of the tagged stream
    std::size_t end = 0;    // one past its last byte
};

// A section header is "#Name\n" followed by a field declaration. A section
// ends where the next header begins, without the "#\n" that some releases
// put in front of it. Both lookups search only as far as they must, so a
// large file costs one fast substring search and the section itself.

// The section of this name, or nullopt: where the file's table of contents
// places it, if the header stands there and the next one at its end (the
// table's answer is the search's on every file seen, and costs a few lines
// instead of a search); else the first section of this name.
[[nodiscard]] std::optional<Section> findSection(std::string_view data, std::string_view name);

// A section as the file's tables of contents list it.
struct ListedSection {
    std::size_t header = 0;        // its "#Name\n"
    std::size_t begin = 0;         // its first byte behind that line
    std::size_t end = 0;           // one past its last byte: the header and the stored length
    std::uint64_t dataLength = 0;  // its bytes once read (decompressed), as the table says; 0 if not given
    std::string kind;              // the table's kind column ("9" a tagged stream; docs/FORMAT.md)
};

// The section of this name where one of the file's tables of contents
// (the first and those it chains to) lists it, with or without a field
// declaration behind its header; nullopt where no table lists it or the
// header does not stand at the offset. Sections of raw or compressed bytes
// are found only this way.
[[nodiscard]] std::optional<ListedSection> findListedSection(std::string_view data, std::string_view name);

// The section that holds byte `pos`, or nullopt when it lies before the
// first section.
[[nodiscard]] std::optional<Section> sectionAround(std::string_view data, std::size_t pos);

// Where the first section header at or after `pos` begins (its '#'), or
// std::string_view::npos when none follows.
[[nodiscard]] std::size_t nextSectionHeader(std::string_view data, std::size_t pos);

// Whether the data ends in the mark every whole model file ends in,
// "#END_OF_UGC" and its line end: a copy cut short lacks it.
[[nodiscard]] bool hasEndMark(std::string_view data);

struct FirstLine {
    std::string modelType;  // empty when the line is not "#UGC:2 TYPE RELEASE ..."
    int release = 0;
};

[[nodiscard]] FirstLine readFirstLine(std::string_view data);

// Stored text as UTF-8: kept where it is valid UTF-8, else read as
// Windows-1252.
[[nodiscard]] std::string storedTextToUtf8(std::string_view bytes);

}  // namespace wurlo::typed
