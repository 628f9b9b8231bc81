#pragma once

// The model page's facts as JSON:
//   {"key", "name", "kind", "file": {...the shown version...}, "versions": [{...}],
//    "parameters": [{"name", "type", "value"}], "components": [{"name", "key", "kind", "quantity"}],
//    "preview": HASH|null, "mass": null, "material": null, "units": null}
// A file: {"id", "path", "fullPath", "kind", "version", "size", "modified" (UTC text),
// "readOk", "complete", "problem"}. The shown version is the newest unless
// the request names another file of the model by its id.

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "index/vault_index.h"

namespace wurlo::web {

// NotFound (German) when the index holds no file of the model or not the
// asked file among them.
[[nodiscard]] Result<std::string> modelJson(index::VaultIndex& index, const std::string& name,
                                            std::optional<int64_t> fileId);

// The index's state for the page's foot: {"root", "files", "lastScan":
// {"started", "finished", "found", "read", "unchanged", "removed"}|null}.
[[nodiscard]] Result<std::string> statusJson(index::VaultIndex& index);

}  // namespace wurlo::web
