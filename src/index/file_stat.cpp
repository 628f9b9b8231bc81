#include "index/file_stat.h"

#include <chrono>

#include "base/system.h"

namespace wurlo::index {

Result<FileStat> statFile(const std::string& path) {
    Result<FileFacts> looked = lookAtFile(path);
    if (!looked) return Error::fromErrno(looked.error().systemError(), "cannot look at \"" + path + "\"");
    return fileStatOf(*looked);
}

FileStat fileStatOf(const FileFacts& facts) {
    FileStat s;
    s.regularFile = facts.regular;
    s.size = static_cast<int64_t>(facts.size);
    s.mtimeNs = facts.mtimeNs;
    s.ctimeNs = facts.ctimeNs;
    s.inode = facts.inode;
    s.device = facts.device;
    return s;
}

int64_t wallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace wurlo::index
