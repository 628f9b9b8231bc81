#pragma once

// Reading a model file through the system's own calls (base/system.h). A file is opened without blocking and
// then asked what it is through the open descriptor, so what was checked is what is read: a name swapped for
// a FIFO between a look and the open can neither hang the open nor be read as a file. Only a regular file is
// accepted. The descriptor keeps its non-blocking flag, so a special file posing as a regular one whose read
// would block (such as a kernel message queue) fails at once instead.

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/system.h"

namespace wurlo {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens the file named by UTF-8 (or raw) bytes. Errors: NotFound,
    // IsAFolder, ReadFailed for any other file that is not regular (a FIFO,
    // a device), NoPermission, NameTooLong, Transient (too many open files,
    // ...), NoMemory.
    [[nodiscard]] static Result<ReadOnlyFile> open(const std::string& path);

    // The size the file had when it was opened.
    [[nodiscard]] uint64_t sizeAtOpen() const { return m_facts.size; }
    // What the system said of the open file (size, times, inode, device):
    // the figures of exactly the bytes read, whatever the name names later.
    [[nodiscard]] const FileFacts& factsAtOpen() const { return m_facts; }

    // Reads up to `count` bytes at `offset`, fewer only at the end of the
    // file; 0 at or past the end. Interrupted reads are resumed. Bytes the
    // file gained beyond its size at the open are read only while the read
    // has not yet reached that size.
    [[nodiscard]] Result<std::size_t> readAt(char* into, std::size_t count, uint64_t offset) const;

    [[nodiscard]] bool isOpen() const { return m_handle != kNoFile; }

private:
    explicit ReadOnlyFile(FileHandle handle) : m_handle(handle) {}

    FileHandle m_handle = kNoFile;
    FileFacts m_facts;
};

}  // namespace wurlo
