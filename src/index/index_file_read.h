#pragma once

// Reading one model file for the index, the way every other mode reads a
// model file (engine/read_only_file.h, engine/windowed_bytes.h): opened
// without blocking and judged through the open descriptor, so a name swapped
// for a FIFO, or a link to a special file whose read would block, is a read
// error at once and never holds a reader; the figures stored are those of the
// open file, so they describe exactly the bytes read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/file_stat.h"
#include "typed/typed_model.h"

namespace wurlo::index {

// The most bytes of one file the typed reader is given whole, as in the
// typed folder run; a larger file is hashed window by window and indexed
// without values.
inline constexpr int64_t kWholeFileLimit = int64_t{160} << 20;

// One file as a worker read it, with the text the writer needs made ahead.
struct IndexedFile {
    FileStat stat;       // of the open file
    int64_t readNs = 0;  // taken before the open
    int64_t hash = 0;
    bool sameContent = false;            // the hash equals the stored one: nothing to parse, unless
    bool factsOnly = false;              // the stored entry lacks the facts: parsed for them alone
    typed::TypedModel model;             // with the preview's bytes
    std::optional<int64_t> previewHash;  // the content hash of the preview's bytes
    std::vector<std::string> values;     // displayValue of each parameter
    std::vector<std::string> nameKeys;   // each parameter's name in lower case
    std::string kind;                    // "part" or "assembly"
    std::string modelKey;                // the model name the components refer to
};

// Reads the file at `full` (`relative` below the index's folder, "/" between
// folders). `storedHash` is the hash the index holds for it, if any: equal
// content is not parsed again, unless the entry `storedWithFacts` not
// (stored before the index kept them), when it is parsed for them alone. Errors name the file: `cannot read
// "…": read error` (not a regular file, a read that would block, an input/output error), `no such file`,
// `permission denied`, `not enough memory`, ...
[[nodiscard]] Result<IndexedFile> readFileForIndex(const std::string& full, const std::string& relative,
                                                   std::optional<int64_t> storedHash,
                                                   bool storedWithFacts = true);

}  // namespace wurlo::index
