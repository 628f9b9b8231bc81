#pragma once

// A reproducible tree of model files for the batch tests and the batch
// benchmark: parts and assemblies in nested folders, several versions of
// each model, base names shared across folders, parameter values in the
// layout the extraction reads ("#BasicData", then each name followed by its
// value and the end marker), component records "3 3 NAME" in assemblies.
// The same seed and settings always give the same bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wurlo::test {

struct TreeSettings {
    uint32_t seed = 1;
    int files = 100;
    int folderDepth = 4;      // folders nest this deep below the root
    int foldersPerLevel = 3;  // sub-folders per folder
    int maxVersions = 4;      // versions per model: 1 to this many
    int64_t minSize = 4 * 1024;
    int64_t maxSize = 256 * 1024;  // sizes spread evenly on a log scale
    int largeFiles = 0;            // this many files get largeSize instead
    int64_t largeSize = 8 * 1024 * 1024;
    int assemblyPercent = 10;
    int minRecords = 20;  // component records per assembly
    int maxRecords = 2000;
    std::vector<std::string> names;  // parameter names written into the files
};

// The ten names the benchmark and the tests look for.
[[nodiscard]] std::vector<std::string> treeParameterNames();

struct GeneratedTree {
    std::vector<std::filesystem::path> files;  // in the order written
    int64_t totalBytes = 0;
    int64_t largestFile = 0;
};

// The bytes of one model file of about `size` bytes (exactly, unless the
// records of an assembly need more).
[[nodiscard]] std::string generatedModelBytes(uint32_t seed, int64_t size, bool assembly, int records,
                                              const std::vector<std::string>& names);

// Writes the tree below `root`, which must exist.
GeneratedTree generateTree(const std::filesystem::path& root, const TreeSettings& settings);

}  // namespace wurlo::test
