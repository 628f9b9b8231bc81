#pragma once

// What the index holds about one model, for a page that shows it: its files
// (every version in every folder), and a file's parameters and components.
// The scan's own figures (the last scan, the number of files) too, so that
// a reader can tell how fresh the answers are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/vault_index.h"

namespace wurlo::index {

struct IndexedModelFile {
    int64_t id = 0;
    std::string path;                // relative to the index's folder, "/" between folders
    std::string fullPath;            // the index's folder and the path, as a person opens it
    std::string kind;                // "part" or "assembly"
    std::optional<int64_t> version;  // the file name's trailing number; nullopt without one
    int64_t size = 0;
    int64_t hash = 0;  // the content hash of the file as it was read
    int64_t modifiedNs = 0;
    int64_t readNs = 0;
    bool readOk = false;
    bool complete = false;
    std::string problem;  // English, empty when the file was read in full
};

struct ModelParameter {
    std::string name;
    std::string type;  // "string", "real", "integer", "yes/no", "none", "unknown"
    std::string value;
};

struct ModelComponent {
    std::string name;  // as stored, "INSTANCE<GENERIC>" for an instance
    std::string key;   // the model it names, as modelKey gives it
    std::string kind;  // "part", "assembly" or "unknown"
    int64_t quantity = 1;
};

struct ScanFigures {
    int64_t startedNs = 0;
    std::optional<int64_t> finishedNs;  // nullopt while running or after a stop
    int64_t found = 0;
    int64_t read = 0;
    int64_t unchanged = 0;
    int64_t removed = 0;
};

// The files of the model `key` (modelKey's form), newest version first
// within each folder, the folders in path order. Empty when none.
[[nodiscard]] Result<std::vector<IndexedModelFile>> listModelFiles(VaultIndex& index, const std::string& key);

// The file that stands for a model: the highest version; of equal versions
// the first in path order. nullopt for no files.
[[nodiscard]] std::optional<std::size_t> newestFile(const std::vector<IndexedModelFile>& files);

// The file's user parameters and its distinct components, in their order.
[[nodiscard]] Result<std::vector<ModelParameter>> parametersOfFile(VaultIndex& index, int64_t fileId);
[[nodiscard]] Result<std::vector<ModelComponent>> componentsOfFile(VaultIndex& index, int64_t fileId);

// Every folder that holds an indexed file, as full paths in path order (the
// index's own folder first).
[[nodiscard]] Result<std::vector<std::string>> indexedFolders(VaultIndex& index);

// The last scan, nullopt before the first; the number of files indexed.
[[nodiscard]] Result<std::optional<ScanFigures>> lastScan(VaultIndex& index);
[[nodiscard]] Result<int64_t> fileCount(VaultIndex& index);

}  // namespace wurlo::index
