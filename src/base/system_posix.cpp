#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <system_error>

#include "base/system.h"

namespace wurlo {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void recordStopSignal(int signalNumber) {
    if (g_stopSignal == 0) g_stopSignal = signalNumber;
}

void handle(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

[[nodiscard]] Error systemError(int errnum) {
    return Error::fromErrno(errnum, std::generic_category().message(errnum));
}

// The failure errno holds now (EIO should a call fail without saying why).
[[nodiscard]] Error lastError() {
    return systemError(errno != 0 ? errno : EIO);
}

}  // namespace

int64_t currentProcessId() {
    return static_cast<int64_t>(::getpid());
}

std::string computerName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

bool processIsRunning(int64_t processId) {
    if (processId <= 0 || processId != static_cast<pid_t>(processId)) return false;
    // Signal 0 checks for the process without sending anything.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

Result<FileHandle> createNewFile(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    return FileHandle{fd};
}

Status writeToFile(FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(static_cast<int>(file), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (written == 0) return systemError(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

void startWritingOut(FileHandle file) {
#ifdef __linux__
    (void)::sync_file_range(static_cast<int>(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
#endif
}

Status closeFile(FileHandle file) {
    // After EINTR the descriptor is released all the same on Linux: closing
    // it again could close another thread's new file.
    if (::close(static_cast<int>(file)) != 0 && errno != EINTR) return lastError();
    return {};
}

Status renameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    return {};
}

Result<FileHandle> openFileForReading(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    return FileHandle{fd};
}

Result<std::size_t> readFileAt(FileHandle file, char* into, std::size_t count, uint64_t offset) {
    for (;;) {
        const ssize_t read = ::pread(static_cast<int>(file), into, count, static_cast<off_t>(offset));
        if (read >= 0) return static_cast<std::size_t>(read);
        if (errno != EINTR) return lastError();
    }
}

namespace {

FileFacts factsOf(const struct stat& st) {
    FileFacts facts;
    facts.regular = S_ISREG(st.st_mode);
    facts.folder = S_ISDIR(st.st_mode);
    facts.size = static_cast<uint64_t>(st.st_size);
    facts.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    facts.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    facts.inode = static_cast<int64_t>(st.st_ino);
    facts.device = static_cast<int64_t>(st.st_dev);
    return facts;
}

}  // namespace

Result<FileFacts> lookAtOpenFile(FileHandle file) {
    struct stat st {};
    if (::fstat(static_cast<int>(file), &st) != 0) return lastError();
    return factsOf(st);
}

Result<FileFacts> lookAtFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return lastError();
    return factsOf(st);
}

std::vector<std::string> programArguments(int argc, char** argv) {
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

void useStandardStreamsAsBytes() {}

std::tm localCalendarTime(std::time_t moment) {
    std::tm parts{};
    ::localtime_r(&moment, &parts);
    return parts;
}

std::tm universalCalendarTime(std::time_t moment) {
    std::tm parts{};
    ::gmtime_r(&moment, &parts);
    return parts;
}

std::optional<int64_t> secondsOfLocalCalendarTime(const std::tm& parts) {
    std::tm local = parts;
    const std::time_t seconds = std::mktime(&local);
    // -1 is also one second before 1970 in UTC; a moment there is asked in
    // UTC when it matters.
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(seconds);
}

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) != 0;
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

}  // namespace wurlo

namespace wurlo {

void growMemoryInLargeSteps(std::size_t bytes) {
#if defined(__GLIBC__)
    // The pad is what the C library adds to every growth of a thread's
    // arena beyond the request, and also what it keeps when it gives memory
    // back.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
#else
    (void)bytes;
#endif
}

void catchStopSignals() {
    // SA_RESTART: a read or write under way when the signal comes goes on
    // instead of failing with EINTR.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        handle(signalNumber, recordStopSignal, SA_RESTART | SA_RESETHAND);
    handle(SIGPIPE, SIG_IGN, 0);
    handle(SIGXFSZ, SIG_IGN, 0);
}

StopSignal stopSignal() {
    switch (g_stopSignal) {
        case SIGINT:
            return StopSignal::Interrupt;
        case SIGTERM:
            return StopSignal::Terminate;
        case SIGHUP:
            return StopSignal::HangUp;
        default:
            return StopSignal::None;
    }
}

}  // namespace wurlo
