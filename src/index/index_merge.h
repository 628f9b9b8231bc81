#pragma once

// Joining the shard indexes of one folder into one index. The shards must
// have been scanned from the same folder with the same number of shards
// and the same choice of versions, every shard exactly once, each scan
// finished. A new joined index is built beside its target and renamed into
// place when complete; onto an existing index the join is one transaction.
// Either way a merge that is killed leaves no half index. It holds the
// shards' files, values, components and change history, answers every
// question as an index scanned in one run would, and can be scanned
// further as an index of the whole folder.

#include <string>
#include <vector>

#include "base/error.h"

namespace wurlo::index {

struct MergeCounts {
    int64_t shards = 0;
    int64_t files = 0;
};

[[nodiscard]] Result<MergeCounts> mergeShards(const std::string& target,
                                              const std::vector<std::string>& shards,
                                              int lockWaitMilliseconds);

}  // namespace wurlo::index
