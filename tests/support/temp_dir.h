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
    // The path of a name inside the folder, as the record's UTF-8 text. The
    // name is record text too: on Windows, bytes that are no UTF-8 name the
    // file whose name they spell in Windows-1252.
    [[nodiscard]] std::string file(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

void writeBytes(const std::filesystem::path& file, std::string_view bytes);
[[nodiscard]] std::string readBytes(const std::filesystem::path& file);

}  // namespace wurlo::test
