#pragma once

// What a scan compares to decide that a file is unchanged without reading
// it: size, modification and change times in nanoseconds, inode and device.

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/system.h"

namespace wurlo::index {

struct FileStat {
    bool regularFile = false;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    int64_t inode = 0;
    int64_t device = 0;

    [[nodiscard]] bool sameAs(const FileStat& o) const {
        return size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs && inode == o.inode &&
               device == o.device;
    }
};

// The figures the system layer gives of a file, as a scan compares them.
[[nodiscard]] FileStat fileStatOf(const FileFacts& facts);

// The file's figures, following a symbolic link as the finder does.
[[nodiscard]] Result<FileStat> statFile(const std::string& path);

// The wall-clock time in nanoseconds since 1970, the scale of mtimeNs.
[[nodiscard]] int64_t wallClockNs();

}  // namespace wurlo::index
