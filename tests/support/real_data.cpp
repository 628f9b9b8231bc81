#include "tests/support/real_data.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace wurlo::test {

std::optional<std::filesystem::path> realDataDir() {
    std::filesystem::path dir = WURLO_REALDATA_DEFAULT;
    if (const char* env = std::getenv("WURLO_REALDATA"); env && *env) dir = env;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
    return dir;
}

std::vector<std::filesystem::path> realModelFiles() {
    std::vector<std::filesystem::path> files;
    const auto dir = realDataDir();
    if (!dir) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        if (name.find(".prt") != std::string::npos || name.find(".asm") != std::string::npos)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<std::filesystem::path> realModelFile(const std::string& fileName) {
    for (const auto& file : realModelFiles())
        if (file.filename() == fileName) return file;
    return std::nullopt;
}

}  // namespace wurlo::test
