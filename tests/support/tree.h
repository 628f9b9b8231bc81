#pragma once

// Builds a small folder tree from a list of relative paths: a path ending
// in "/" is a folder, any other a file with a few bytes in it.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/support/temp_dir.h"

namespace wurlo::test {

inline void makeTree(const std::filesystem::path& root, std::initializer_list<std::string> entries) {
    for (const std::string& entry : entries) {
        const std::filesystem::path path = root / entry;
        if (!entry.empty() && entry.back() == '/') {
            std::filesystem::create_directories(path);
        } else {
            std::filesystem::create_directories(path.parent_path());
            writeBytes(path, "x");
        }
    }
}

// The folder as the record holds it: UTF-8 text, no trailing separator.
inline std::string folderText(const std::filesystem::path& folder) {
    const std::u8string text = folder.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace wurlo::test
