#pragma once

// What the web page shows of a model file beyond the index's rows: its
// preview picture, mass, material and units, read from the file the index
// names (the index does not store them). A preview is named by the file's
// content hash, so that a browser may keep it as long as it likes.

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "typed/typed_model.h"

namespace wurlo::web {

// The content hash as the preview's address and ETag: 16 hex digits.
[[nodiscard]] std::string previewKey(int64_t contentHash);
// The content hash of a preview's address; nullopt for one of another form.
[[nodiscard]] std::optional<int64_t> contentHashOfKey(const std::string& key);

// The JPEG picture of the model file, or nullopt where it holds none.
[[nodiscard]] Result<std::optional<std::string>> previewOfFile(const std::string& path);

// `,"preview":KEY|null,"mass":{...}|null,"material":TEXT|null,"units":TEXT|null` of a model
// read from its file, the keys and shapes of wurlo-cli --typed --json; all
// null for a file that could not be read (nullptr).
[[nodiscard]] std::string factsJson(const typed::TypedModel* model, int64_t contentHash);

// `,"previous":{"id","path","preview"},"changes":{...}` for the version shown
// (read with its preview's bytes) and the file before it, the object of
// wurlo-cli --compare --json; `,"previous":null,"changes":null` where either
// cannot be read, or (noChangesJson) without an earlier version.
[[nodiscard]] std::string changesJson(const std::string& previousPath, int64_t previousId,
                                      int64_t previousHash, const std::string& path,
                                      const typed::TypedModel* shown);
[[nodiscard]] std::string noChangesJson();

}  // namespace wurlo::web
