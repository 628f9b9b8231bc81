#pragma once

// The folder of real model files, or nullopt when it is not on this machine.
// WURLO_REALDATA in the environment wins over the folder set at build time.

#include <filesystem>
#include <optional>
#include <vector>

namespace wurlo::test {

[[nodiscard]] std::optional<std::filesystem::path> realDataDir();

// Every model file (*.prt*, *.asm*) below the real-data folder, sorted.
[[nodiscard]] std::vector<std::filesystem::path> realModelFiles();

// The real file with this name, wherever it lies below the folder.
[[nodiscard]] std::optional<std::filesystem::path> realModelFile(const std::string& fileName);

}  // namespace wurlo::test

// Skips the calling test when the real-data folder is absent.
#define WURLO_REQUIRE_REALDATA()                                                  \
    do {                                                                          \
        if (!::wurlo::test::realDataDir()) GTEST_SKIP() << "no real model files"; \
    } while (false)
