#include "engine/read_only_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "base/system.h"

namespace wurlo {
namespace {

std::string systemMessage(int errnum) {
    std::string text = std::generic_category().message(errnum);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

Error openError(int errnum) {
    switch (errnum) {
        case ENOENT:
        case ENOTDIR:
            return Error(ErrorKind::NotFound, "no such file", errnum);
        case EACCES:
        case EPERM:
            return Error(ErrorKind::NoPermission, "permission denied", errnum);
        case ENAMETOOLONG:
            return Error(ErrorKind::NameTooLong, "name too long", errnum);
        case ENOMEM:
            return Error(ErrorKind::NoMemory, "not enough memory", errnum);
        default:
            break;
    }
    // A failure that may pass (too many open files, ...) is named as the
    // system names it, so the user can tell it from a damaged file.
    if (errorKindOfErrno(errnum) == ErrorKind::Transient)
        return Error::fromErrno(errnum, systemMessage(errnum));
    return Error::fromErrno(errnum, "read error");
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
    if (m_handle != kNoFile) (void)closeFile(m_handle);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoFile)), m_facts(other.m_facts) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (m_handle != kNoFile) (void)closeFile(m_handle);
        m_handle = std::exchange(other.m_handle, kNoFile);
        m_facts = other.m_facts;
    }
    return *this;
}

Result<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
    if (path.empty()) return Error(ErrorKind::NotFound, "no such file");
    Result<FileHandle> handle = openFileForReading(path);
    if (!handle) return openError(handle.error().systemError());
    ReadOnlyFile file(*handle);
    Result<FileFacts> looked = lookAtOpenFile(*handle);
    if (!looked) return openError(looked.error().systemError());
    file.m_facts = *looked;
    if (file.m_facts.folder) return Error(ErrorKind::IsAFolder, "is a folder", EISDIR);
    // A FIFO, a device or a socket: nothing to read a model from, and a
    // read could block.
    if (!file.m_facts.regular) return Error(ErrorKind::ReadFailed, "read error");
    return file;
}

Result<std::size_t> ReadOnlyFile::readAt(char* into, std::size_t count, uint64_t offset) const {
    std::size_t done = 0;
    while (done < count) {
        Result<std::size_t> read = readFileAt(m_handle, into + done, count - done, offset + done);
        if (!read) {
            const int errnum = read.error().systemError();
            if (errnum == ENOMEM) return Error(ErrorKind::NoMemory, "not enough memory", errnum);
            // A read that would block comes from a special file that only
            // claims to be regular; it will not pass by waiting.
            if (errnum == EAGAIN || errnum == EWOULDBLOCK)
                return Error(ErrorKind::ReadFailed, "read error", errnum);
            if (errorKindOfErrno(errnum) == ErrorKind::Transient)
                return Error(ErrorKind::Transient, systemMessage(errnum), errnum);
            return Error(ErrorKind::ReadFailed, "read error", errnum);
        }
        if (*read == 0) break;
        done += *read;
        // A short read at the size the file had at the open is its end; not
        // asking again saves a system call per small file. A read cut short
        // before that (a file that shrank) is asked again and gets 0.
        if (offset + done >= m_facts.size) break;
    }
    return done;
}

}  // namespace wurlo
