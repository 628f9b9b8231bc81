#pragma once

// Bringing an index up to date with a folder tree. The tree is walked as
// the batch run walks it (every part, then every assembly; optionally only
// the newest versions). A file whose size, times, inode and device equal
// the stored ones is not read again, unless its modification time lies
// less than two seconds before the moment it was last read or later (a
// rewrite within one timestamp tick keeps all of them; then the content hash
// decides). Files gone from the tree are removed.
//
// The work is committed in batches of files, each batch one transaction, so
// a scan stopped at any moment leaves the index as the last committed batch
// left it, every file in it as it was read, and the next scan completes it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/vault_index.h"

namespace wurlo::index {

// How far before its last read a file's modification time must lie for the
// stored figures to be trusted.
inline constexpr int64_t kTimestampDoubtNs = 2'000'000'000;

struct ScanOptions {
    std::string folder;  // as given; stored as an absolute path
    bool full = false;   // read every file again
    int jobs = 0;        // reading threads; 0 = the number of cores
    int shardIndex = 0;  // only files whose relative path hashes to this shard
    int shardCount = 1;
    bool latestOnly = false;
    // Files stored per commit. Into an empty index fewer, larger commits
    // pay, up to the loading size: each commit writes the pages it touched
    // to the log and adds a segment the full-text table later merges.
    int filesPerTransaction = 500;
    int filesPerLoadingTransaction = 5000;
    // Called now and then with files looked at and found.
    std::function<void(int64_t done, int64_t total)> progress;
    // Asked during the walk, after it and before each file: true ends the
    // scan after committing what was stored (ErrorKind::Stopped; nothing is
    // removed). Once true, it must stay true for the rest of the scan.
    std::function<bool()> stopRequested;
};

struct ScanCounts {
    int64_t found = 0;      // model files of this index's share of the tree
    int64_t read = 0;       // read (again)
    int64_t unchanged = 0;  // taken as unchanged without reading
    int64_t removed = 0;    // gone from the tree, removed from the index
    // Files that could not be read, one English line each; their earlier
    // entries stay in the index.
    std::vector<std::string> problems;
};

// The folder in the form an index keeps: absolute, without a trailing
// separator.
[[nodiscard]] std::string indexRootOf(const std::string& folder);

// Refuses (ErrorKind::Refused) an index of another folder, shard or choice
// of versions; the folder must exist. Entries below a folder the walk could
// not enter stay as they are (and the folder is named in the problems).
[[nodiscard]] Result<ScanCounts> scanFolder(VaultIndex& index, const ScanOptions& options);

}  // namespace wurlo::index
