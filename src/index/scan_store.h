#pragma once

// The writing side of a scan: the prepared statements that store a file as
// read, remove a file gone from the tree and record each change with the
// values that changed. It runs on the one writing thread, inside the
// transactions the scan opens.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "index/file_stat.h"
#include "index/index_file_read.h"
#include "index/vault_index.h"

namespace wurlo::index {

// A file as the index holds it before the scan.
struct StoredFile {
    int64_t id = 0;
    bool present = false;  // still in the tree (or not to be judged now)
    FileStat stat;
    int64_t hash = 0;
    int64_t readNs = 0;
    bool withFacts = false;              // read since the index keeps the facts
    std::optional<int64_t> previewHash;  // the preview it refers to
};

class ScanStore {
public:
    [[nodiscard]] static Result<ScanStore> prepare(VaultIndex& index, int64_t scanId, int64_t startNs);
    ~ScanStore();
    ScanStore(ScanStore&&) noexcept;
    ScanStore& operator=(ScanStore&&) noexcept;

    // Stores the file at `relative` as read; `stored` is its entry before
    // the scan, if it had one (its values are compared, the change recorded).
    Status storeRead(const std::string& relative, const StoredFile* stored, const IndexedFile& file);
    // Removes the entry of a file gone from the tree and records it.
    Status removeFile(const std::string& relative, const StoredFile& stored);
    // Drops the previews that no file refers to any more since the scan
    // began.
    Status dropUnusedPreviews();

private:
    class Statements;
    explicit ScanStore(std::unique_ptr<Statements> statements);
    std::unique_ptr<Statements> m_statements;
};

}  // namespace wurlo::index
