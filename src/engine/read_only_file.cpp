#include "engine/read_only_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/path_text.h"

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
    if (errorKindOfErrno(errnum) == ErrorKind::Passing)
        return Error::fromErrno(errnum, systemMessage(errnum));
    return Error::fromErrno(errnum, "read error");
}

#ifdef _WIN32
// Windows has neither FIFOs that block an open nor O_NONBLOCK; the checks
// through the handle are the same.
int openHandle(const std::string& path) {
    return _wopen(toFsPath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
int closeHandle(int handle) {
    return _close(handle);
}
bool statHandle(int handle, bool& regular, bool& folder, uint64_t& size) {
    struct _stat64 st {};
    if (_fstat64(handle, &st) != 0) return false;
    regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}
long long readHandleAt(int handle, char* into, std::size_t count, uint64_t offset) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(count > (1u << 30) ? (1u << 30) : count);
    if (!ReadFile(h, into, ask, &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        errno = EIO;
        return -1;
    }
    return static_cast<long long>(got);
}
#else
int openHandle(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}
int closeHandle(int handle) {
    return ::close(handle);
}
bool statHandle(int handle, bool& regular, bool& folder, uint64_t& size) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return false;
    regular = S_ISREG(st.st_mode);
    folder = S_ISDIR(st.st_mode);
    size = static_cast<uint64_t>(st.st_size);
    return true;
}
long long readHandleAt(int handle, char* into, std::size_t count, uint64_t offset) {
    return static_cast<long long>(::pread(handle, into, count, static_cast<off_t>(offset)));
}
#endif

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
    if (m_handle >= 0) (void)closeHandle(m_handle);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_size(other.m_size) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (m_handle >= 0) (void)closeHandle(m_handle);
        m_handle = std::exchange(other.m_handle, -1);
        m_size = other.m_size;
    }
    return *this;
}

Result<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
    if (path.empty()) return Error(ErrorKind::NotFound, "no such file");
    int handle = -1;
    do {
        handle = openHandle(path);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) return openError(errno);
    ReadOnlyFile file(handle, 0);
    bool regular = false;
    bool folder = false;
    if (!statHandle(handle, regular, folder, file.m_size)) return openError(errno);
    if (folder) return Error(ErrorKind::IsAFolder, "is a folder", EISDIR);
    // A FIFO, a device or a socket: nothing to read a model from, and a
    // read could block.
    if (!regular) return Error(ErrorKind::ReadFailed, "read error");
    return file;
}

Result<std::size_t> ReadOnlyFile::readAt(char* into, std::size_t count, uint64_t offset) const {
    std::size_t done = 0;
    while (done < count) {
        const long long got = readHandleAt(m_handle, into + done, count - done, offset + done);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int errnum = errno;
            if (errnum == ENOMEM) return Error(ErrorKind::NoMemory, "not enough memory", errnum);
            // A read that would block comes from a special file that only
            // claims to be regular; it will not pass by waiting.
            if (errnum == EAGAIN || errnum == EWOULDBLOCK)
                return Error(ErrorKind::ReadFailed, "read error", errnum);
            if (errorKindOfErrno(errnum) == ErrorKind::Passing)
                return Error(ErrorKind::Passing, systemMessage(errnum), errnum);
            return Error(ErrorKind::ReadFailed, "read error", errnum);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
        // A short read at the size the file had at the open is its end; not
        // asking again saves a system call per small file. A read cut short
        // before that (a file that shrank) is asked again and gets 0.
        if (offset + done >= m_size) break;
    }
    return done;
}

}  // namespace wurlo
