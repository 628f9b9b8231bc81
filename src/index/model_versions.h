#pragma once

// The files of one model in the index, with what the index stored of each:
// the answer to "which versions of this model does the vault hold, and
// what did each say when it was scanned", without reading the files again.

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/vault_index.h"

namespace wurlo::index {

struct IndexedParameter {
    std::string name;
    std::string type;  // as stored: "string", "real", ...
    std::string value;
};

struct IndexedComponent {
    std::string name;
    std::string kind;  // "part", "assembly", "unknown"
    int64_t quantity = 0;
};

struct IndexedFile {
    std::string path;                          // the full path, as the index's other answers give it
    int64_t scannedNs = 0;                     // when the scan that last read it finished (0: not finished)
    bool readOk = false;                       // the file could be read
    bool complete = false;                     // its table and component list were read whole
    std::vector<IndexedParameter> parameters;  // in file order
    std::vector<IndexedComponent> components;  // in order of first placement
};

// Every file whose model is `model` (modelKey: "welle" for welle.prt.3),
// in path order.
[[nodiscard]] Result<std::vector<IndexedFile>> filesOfModel(VaultIndex& index, const std::string& model);

}  // namespace wurlo::index
