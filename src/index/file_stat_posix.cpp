#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "index/file_stat.h"

namespace wurlo::index {

Result<FileStat> statFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        return Error::fromErrno(err, "cannot look at \"" + path + "\"");
    }
    FileStat s;
    s.regularFile = S_ISREG(st.st_mode);
    s.size = static_cast<int64_t>(st.st_size);
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    s.inode = static_cast<int64_t>(st.st_ino);
    s.device = static_cast<int64_t>(st.st_dev);
    return s;
}

int64_t wallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace wurlo::index
