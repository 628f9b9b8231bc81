// The system layer on Windows. Paths are UTF-8 inside the program and UTF-16
// at every call of the system; a path too long for the old limit of 260
// characters is given the "\\?\" form, which the system takes up to about
// 32,767 characters. Errors are translated into the errno values that the
// rest of the program decides on.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "base/system.h"

namespace wurlo {
namespace {

// The errno value a Windows error code corresponds to.
[[nodiscard]] int errnoOfWindowsError(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_NOT_READY:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_NETWORK_ACCESS_DENIED:
            return EACCES;
        // Another program holds the file open without sharing it.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        default:
            return EIO;
    }
}

[[nodiscard]] Error systemError(int errnum) {
    return Error::fromErrno(errnum, std::generic_category().message(errnum));
}

[[nodiscard]] Error lastError() {
    return systemError(errnoOfWindowsError(::GetLastError()));
}

// The failure of a call on `path` that just failed. Windows says "path not
// found" also where a file stands in the place of a folder on the way; that
// is told apart, as POSIX systems do (ENOTDIR).
[[nodiscard]] Error pathError(const std::wstring& path) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_PATH_NOT_FOUND) {
        std::wstring folder = path;
        for (;;) {
            const std::size_t cut = folder.find_last_of(L"\\/");
            if (cut == std::wstring::npos || cut == 0) break;
            folder.resize(cut);
            const DWORD attributes = ::GetFileAttributesW(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) continue;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return systemError(ENOTDIR);
            break;
        }
    }
    return systemError(errnoOfWindowsError(code));
}

[[nodiscard]] std::wstring wideOf(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

[[nodiscard]] std::string utf8Of(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                             0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                          nullptr, nullptr);
    return text;
}

// The old limit of a path, less room for a file name the system appends.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

// The path as the system takes it at any length: a long one made absolute
// (which also resolves "." and ".." and turns "/" into "\") and given the
// "\\?\" form ("\\?\UNC\server\share\..." for a share).
[[nodiscard]] std::wstring systemPath(std::wstring path) {
    if (path.size() < kShortPathLimit || path.starts_with(L"\\\\?\\")) return path;
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

[[nodiscard]] std::wstring systemPath(const std::filesystem::path& path) {
    return systemPath(path.wstring());
}

[[nodiscard]] std::wstring systemPath(const std::string& utf8) {
    return systemPath(wideOf(utf8));
}

[[nodiscard]] HANDLE handleOf(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

[[nodiscard]] FileHandle fileOf(HANDLE handle) {
    return reinterpret_cast<FileHandle>(handle);
}

// 100-nanosecond ticks since 1601 as nanoseconds since 1970.
[[nodiscard]] int64_t nanosecondsSince1970(LARGE_INTEGER ticks) {
    constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
    return (ticks.QuadPart - kTicksFrom1601To1970) * 100;
}

std::atomic<int> g_stopSignal{0};
constexpr int kInterrupt = 1;
constexpr int kTerminate = 2;
constexpr int kHangUp = 3;

BOOL WINAPI recordConsoleEvent(DWORD event) {
    int signal = 0;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            signal = kInterrupt;
            break;
        case CTRL_CLOSE_EVENT:
            signal = kHangUp;
            break;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            signal = kTerminate;
            break;
        default:
            return FALSE;
    }
    int none = 0;
    // A second event ends the program at once, as the system's default does.
    if (!g_stopSignal.compare_exchange_strong(none, signal)) return FALSE;
    if (signal == kInterrupt) return TRUE;
    // Returning would end the program now: the run gets the seconds the
    // system grants to complete the file in hand and exit by itself.
    ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

int64_t currentProcessId() {
    return static_cast<int64_t>(::GetCurrentProcessId());
}

std::string computerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size)) return {};
    return utf8Of(std::wstring_view(name, size));
}

bool processIsRunning(int64_t processId) {
    if (processId <= 0 || processId > 0xffffffffLL) return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

Result<FileHandle> createNewFile(const std::filesystem::path& path) {
    // Shared for every access: a library that fills the temporary by name
    // opens it a second time, and it can be renamed while open.
    const std::wstring name = systemPath(path);
    HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return pathError(name);
    return fileOf(file);
}

Status writeToFile(FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(file), bytes.data(), piece, &written, nullptr)) return lastError();
        if (written == 0) return systemError(EIO);
        bytes.remove_prefix(written);
    }
    return {};
}

void startWritingOut(FileHandle file) {
    // Windows has no request that starts the write without waiting for it.
    (void)file;
}

Status closeFile(FileHandle file) {
    if (!::CloseHandle(handleOf(file))) return lastError();
    return {};
}

Status renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    // MoveFileExW replaces the target in one step or not at all. ReplaceFileW
    // would keep the target's attributes, but some of its failures leave no
    // file under the target's name. A target that another program holds
    // open (an editor, a virus scanner, the indexer) cannot be replaced; such
    // programs often let go within moments, so the move is tried a few times.
    const std::wstring source = systemPath(from);
    const std::wstring target = systemPath(to);
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD code = ::GetLastError();
        const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
                          code == ERROR_ACCESS_DENIED || code == ERROR_USER_MAPPED_FILE;
        if (!held || attempt == kAttempts) {
            // Access is denied also when the target is held open by another
            // program: EBUSY then, as the caller keeps the old file.
            if (code == ERROR_ACCESS_DENIED) {
                const DWORD attributes = ::GetFileAttributesW(target.c_str());
                if (attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0)
                    return systemError(EBUSY);
            }
            return systemError(errnoOfWindowsError(code));
        }
        ::Sleep(20U * static_cast<DWORD>(attempt));
    }
}

Result<FileHandle> openFileForReading(const std::string& path) {
    // Sharing every access: the CAD system may save or rename the file while
    // it is read. FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it is
    // told apart from a file without permission.
    const std::wstring name = systemPath(path);
    HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return pathError(name);
    return fileOf(file);
}

Result<std::size_t> readFileAt(FileHandle file, char* into, std::size_t count, uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xffffffffU);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1U << 30));
    if (!::ReadFile(handleOf(file), into, piece, &read, &position)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
        return lastError();
    }
    return static_cast<std::size_t>(read);
}

Result<FileFacts> lookAtOpenFile(FileHandle file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handleOf(file), &info)) return lastError();
    // The change time (of the contents or the attributes) is only here.
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandleEx(handleOf(file), FileBasicInfo, &times, sizeof times))
        return lastError();
    FileFacts facts;
    facts.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regular = !facts.folder && ::GetFileType(handleOf(file)) == FILE_TYPE_DISK;
    facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    facts.mtimeNs = nanosecondsSince1970(times.LastWriteTime);
    facts.ctimeNs = nanosecondsSince1970(times.ChangeTime);
    facts.inode =
        static_cast<int64_t>((static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    facts.device = static_cast<int64_t>(info.dwVolumeSerialNumber);
    return facts;
}

Result<FileFacts> lookAtFile(const std::string& path) {
    // No access asked for: the facts can be had even of a file that another
    // program holds without sharing.
    const std::wstring name = systemPath(path);
    HANDLE file = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return pathError(name);
    Result<FileFacts> facts = lookAtOpenFile(fileOf(file));
    ::CloseHandle(file);
    return facts;
}

std::vector<std::string> programArguments(int argc, char** argv) {
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8Of(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void useStandardStreamsAsBytes() {
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}

std::tm localCalendarTime(std::time_t moment) {
    std::tm parts{};
    (void)::localtime_s(&parts, &moment);
    return parts;
}

std::tm universalCalendarTime(std::time_t moment) {
    std::tm parts{};
    (void)::gmtime_s(&parts, &moment);
    return parts;
}

std::optional<int64_t> secondsOfLocalCalendarTime(const std::tm& parts) {
    // The C library takes only the years 1971 to 2999 (and honours TZ, as
    // its localtime_s does). The calendar repeats every 400 years, weekdays
    // too, and the library applies one summer-time rule to every year: a
    // moment outside is moved by whole cycles into that range and back.
    constexpr int kCycleYears = 400;
    constexpr int64_t kCycleSeconds = int64_t{146097} * 86400;
    std::tm shifted = parts;
    int64_t cycles = 0;
    while (shifted.tm_year + 1900 < 1971) {
        shifted.tm_year += kCycleYears;
        --cycles;
    }
    while (shifted.tm_year + 1900 > 2999) {
        shifted.tm_year -= kCycleYears;
        ++cycles;
    }
    const std::time_t seconds = std::mktime(&shifted);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(seconds) + cycles * kCycleSeconds;
}

namespace {

// A console, not a file, a pipe or the NUL device (which is a character
// device too).
[[nodiscard]] bool isConsole(DWORD which) {
    HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(handle, &mode);
}

}  // namespace

bool standardOutputIsTerminal() {
    return isConsole(STD_OUTPUT_HANDLE);
}

bool standardErrorIsTerminal() {
    return isConsole(STD_ERROR_HANDLE);
}

void growMemoryInLargeSteps(std::size_t bytes) {
    // The C runtime's heap has no such setting.
    (void)bytes;
}

void catchStopSignals() {
    ::SetConsoleCtrlHandler(recordConsoleEvent, TRUE);
}

StopSignal stopSignal() {
    switch (g_stopSignal.load()) {
        case kInterrupt:
            return StopSignal::Interrupt;
        case kTerminate:
            return StopSignal::Terminate;
        case kHangUp:
            return StopSignal::HangUp;
        default:
            return StopSignal::None;
    }
}

}  // namespace wurlo
