#pragma once

// What the web page shows of a model file beyond the index's rows: its
// preview picture, mass, material and units, read from the file the index
// names (the index does not store them). A preview is named by the file's
// content hash, so that a browser may keep it as long as it likes.

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"

namespace wurlo::web {

// The content hash as the preview's address and ETag: 16 hex digits.
[[nodiscard]] std::string previewKey(int64_t contentHash);
// The content hash of a preview's address; nullopt for one of another form.
[[nodiscard]] std::optional<int64_t> contentHashOfKey(const std::string& key);

// The JPEG picture of the model file, or nullopt where it holds none.
[[nodiscard]] Result<std::optional<std::string>> previewOfFile(const std::string& path);

// `,"preview":KEY|null,"mass":{...}|null,"material":TEXT|null,"units":TEXT|null` for the file,
// the keys and shapes of wurlo-cli --typed --json; all null where the file cannot be read.
[[nodiscard]] std::string factsJson(const std::string& path, int64_t contentHash);

// `,"previous":{"id","path","preview"},"changes":{...}` for a version and
// the one before it (the object of wurlo-cli --compare --json), or
// `,"previous":null,"changes":null` without one; `previousId` and
// `previousPath` name the earlier file.
[[nodiscard]] std::string changesJson(const std::string& previousPath, int64_t previousId,
                                      int64_t previousHash, const std::string& path);
[[nodiscard]] std::string noChangesJson();

}  // namespace wurlo::web
