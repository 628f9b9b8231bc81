#pragma once

// What the web page shows of a model file beyond its parameters: its
// preview picture, mass, material and units, as the index keeps them. A
// preview is named by the hash of its bytes, so that a browser may keep it
// as long as it likes.

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "index/stored_facts.h"
#include "typed/typed_model.h"

namespace wurlo::web {

// The preview's hash as its address and ETag: 16 hex digits.
[[nodiscard]] std::string previewKey(int64_t previewHash);
// The hash of a preview's address; nullopt for one of another form.
[[nodiscard]] std::optional<int64_t> previewHashOfKey(const std::string& key);

// `,"preview":KEY|null,"mass":{...}|null,"material":TEXT|null,"units":TEXT|null`,
// the keys and shapes of wurlo-cli --typed --json: of the facts the index
// keeps, or of a model read from its file (without a preview address; all
// null for a file that could not be read, nullptr).
[[nodiscard]] std::string storedFactsJson(const index::StoredFacts& facts);
[[nodiscard]] std::string factsJson(const typed::TypedModel* model);

// `,"previous":{"id","path","preview"},"changes":{...}` for the version shown
// (read with its preview's bytes) and the file before it, the object of
// wurlo-cli --compare --json; `,"previous":null,"changes":null` where either
// cannot be read, or (noChangesJson) without an earlier version.
[[nodiscard]] std::string changesJson(const std::string& previousPath, int64_t previousId,
                                      std::optional<int64_t> previousPreview, const std::string& path,
                                      const typed::TypedModel* shown);
[[nodiscard]] std::string noChangesJson();

}  // namespace wurlo::web
