#pragma once

// What the index keeps of a model file beyond its parameters: the mass
// properties, material and units beside the file, and its preview picture
// once per content (the hash of the picture's bytes names it).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/vault_index.h"

namespace wurlo::index {

struct StoredMass {
    double volume = 0.0;
    std::optional<double> surfaceArea;
    std::optional<double> density;
    std::optional<double> mass;
    std::optional<std::array<double, 3>> centreOfGravity;
    bool defaultDensity = false;  // the density is the default 1.0 nobody set
};

struct StoredFacts {
    // The facts were read: false for an entry stored before the index kept
    // them, which the next scan reads again.
    bool read = false;
    std::optional<StoredMass> mass;  // absent where the file holds no computed values
    std::optional<std::string> material;
    std::optional<double> materialDensity;
    std::optional<std::string> units;
    std::optional<int64_t> previewHash;  // absent without a preview
    int previewWidth = 0;
    int previewHeight = 0;
};

struct StoredPreview {
    int width = 0;
    int height = 0;
    std::string jpeg;  // byte for byte as the model file holds it
};

// The facts of one file of the index; a file it does not hold has none read.
[[nodiscard]] Result<StoredFacts> factsOfFile(VaultIndex& index, int64_t fileId);

// The preview's hash of each file at the stored paths ("/" between folders
// below the index's folder), in their order; nullopt where a file has none
// or is not indexed.
[[nodiscard]] Result<std::vector<std::optional<int64_t>>> previewHashesOfPaths(
    VaultIndex& index, const std::vector<std::string>& paths);

// The picture of this hash, nullopt where the index holds none.
[[nodiscard]] Result<std::optional<StoredPreview>> previewWithHash(VaultIndex& index, int64_t hash);

// What the index holds of one file's preview.
struct FilePreview {
    std::string path;                      // as stored: relative, "/" between folders
    bool factsRead = false;                // false: stored before the index kept previews
    std::optional<StoredPreview> preview;  // nullopt where the file holds none
};

// Calls `each` for every file of the index in path order, on one commit;
// stops at the first failure `each` returns.
Status forEachFilePreview(VaultIndex& index, const std::function<Status(const FilePreview&)>& each);

}  // namespace wurlo::index
