#include "index/folder_update.h"

namespace wurlo::index {

std::optional<Result<ScanCounts>> updateIndexOfFolder(const std::string& indexPath, const std::string& folder,
                                                      int lockWaitMilliseconds) {
    if (indexPath.empty()) return std::nullopt;
    Result<VaultIndex> index = VaultIndex::openForWriting(indexPath, lockWaitMilliseconds);
    if (!index) return Result<ScanCounts>(index.error());
    ScanOptions options;
    options.folder = folder;
    return scanFolder(*index, options);
}

}  // namespace wurlo::index
