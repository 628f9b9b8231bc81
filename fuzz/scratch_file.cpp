#include "scratch_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace wurlo::fuzz {
namespace {

// Removes the file when the process ends normally.
struct ScratchFile {
    ScratchFile() {
        std::random_device device;
        const auto tag = std::to_string(device()) + std::to_string(device());
        path = (std::filesystem::temp_directory_path() / ("wurlo-fuzz-" + tag + ".prt.1")).string();
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    std::string path;
};

const std::string& scratchPath() {
    static const ScratchFile file;
    return file.path;
}

}  // namespace

const std::string& writeScratchFile(std::string_view bytes) {
    const std::string& path = scratchPath();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::abort();  // a fuzzing run that cannot write its scratch file tests nothing
    return path;
}

}  // namespace wurlo::fuzz
