#pragma once

// The few operating-system services the program needs that the standard
// library lacks. Their one implementation per system lives in a single file
// (system_posix.cpp on Linux; a Windows build puts its own file beside it),
// so nothing else calls the system.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace wurlo {

// The id of the running process.
[[nodiscard]] int64_t currentProcessId();

// The name of this computer, empty when it cannot be had.
[[nodiscard]] std::string computerName();

// False only when no process of that id exists; a process that exists but
// belongs to another user counts as running.
[[nodiscard]] bool processIsRunning(int64_t processId);

// A file written through the system's own calls, without a buffer of the
// C library in between: a descriptor here, a handle on other systems.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Creates path for writing only if no entry of that name exists (a taken
// name is never opened, so nobody else's file is ever truncated). Returns 0
// and sets file, or the system's error number (EEXIST for a taken name).
[[nodiscard]] int createNewFile(const std::filesystem::path& path, FileHandle& file);

// Writes all of bytes, going on after a short write; 0 or the error number.
[[nodiscard]] int writeToFile(FileHandle file, std::string_view bytes);

// Asks the system to begin writing the file's bytes to the disk, without
// waiting for it. A file system that gives a file its blocks only when it is
// renamed over another one (to keep the replaced file's contents safe) then
// has less to do inside the rename, which holds the folder against every
// other change. Nothing happens where the system has no such request.
void startWritingOut(FileHandle file);

// Closes the file; 0 or the error number (a network share may report a
// failed write only here).
[[nodiscard]] int closeFile(FileHandle file);

// Opens an existing file for reading only, named by its bytes. The open
// never waits (a FIFO without a writer cannot hang it), and the file keeps
// that mode, so a read that would block fails with EAGAIN instead of
// waiting. Returns 0 and sets file, or the error number; EINTR is retried.
[[nodiscard]] int openFileForReading(const std::string& path, FileHandle& file);

// Reads up to count bytes at offset into `into` with one call; 0 and the
// number read (0 at the end), or the error number (EINTR included: the
// caller decides whether to ask again).
[[nodiscard]] int readFileAt(FileHandle file, char* into, std::size_t count, uint64_t offset,
                             std::size_t& got);

// What the system knows of a file: its kind, size, modification and change
// times in nanoseconds since 1970, and the inode and device that tell one
// file from another.
struct FileFacts {
    bool regular = false;
    bool folder = false;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    int64_t inode = 0;
    int64_t device = 0;
};

// The facts of an open file; 0 or the error number.
[[nodiscard]] int lookAtOpenFile(FileHandle file, FileFacts& facts);

// The facts of the file a path names, following a symbolic link; 0 or the
// error number.
[[nodiscard]] int lookAtFile(const std::string& path, FileFacts& facts);

// The calendar parts of a moment in the computer's time zone, without the
// shared buffer of std::localtime (safe on any thread).
[[nodiscard]] std::tm localCalendarTime(std::time_t moment);

// Whether standard output or standard error goes to a terminal (a person
// watching) rather than a file or a pipe.
[[nodiscard]] bool standardOutputIsTerminal();
[[nodiscard]] bool standardErrorIsTerminal();

// Lets the memory of every thread that allocates from now on grow in steps
// of `bytes` (set aside, not yet used) rather than a page at a time. Each
// step takes a lock of the whole process that the first touch of a page on
// every other thread waits for: threads that all allocate a few megabytes
// at once would spend much of their time waiting for one another. Nothing
// happens where the C library has no such setting.
void growMemoryInLargeSteps(std::size_t bytes);

// The signals that ask a run to stop: interrupt (Ctrl+C), terminate and
// hang-up (the terminal went away).
enum class StopSignal { None, Interrupt, Terminate, HangUp };

// From now on, the first interrupt, terminate or hang-up signal is only
// recorded (stopSignal() returns it) and the default action is put back, so
// that a second one ends the program at once. A closed pipe and an exceeded
// file size limit no longer end the program: the write that meets them fails
// with EPIPE or EFBIG and is handled as a failed write.
void catchStopSignals();

// The first stop signal received since catchStopSignals, or None.
[[nodiscard]] StopSignal stopSignal();

}  // namespace wurlo
