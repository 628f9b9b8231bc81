#pragma once

// A fresh temporary folder per test, removed with everything in it when the
// object goes; plus small helpers to write and read byte files.

#include <filesystem>
#include <string>
#include <string_view>

namespace wurlo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // The path of a name inside the folder, as the record's UTF-8 text.
    [[nodiscard]] std::string file(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

void writeBytes(const std::filesystem::path& file, std::string_view bytes);
[[nodiscard]] std::string readBytes(const std::filesystem::path& file);

}  // namespace wurlo::test
