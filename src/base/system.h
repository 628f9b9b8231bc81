#pragma once

// The few operating-system services the program needs that the standard
// library lacks. Their one implementation per system lives in a single file
// (system_posix.cpp, system_win32.cpp; CMake picks one), so nothing else
// calls the system.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace wurlo {

// The id of the running process.
[[nodiscard]] int64_t currentProcessId();

// The name of this computer, empty when it cannot be had.
[[nodiscard]] std::string computerName();

// False only when no process of that id exists; a process that exists but
// belongs to another user counts as running.
[[nodiscard]] bool processIsRunning(int64_t processId);

// A file written through the system's own calls, without a buffer of the
// C library in between: a descriptor on POSIX systems, a handle on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Every failure below is an Error whose systemError() is an errno value
// (EEXIST, ENOENT, EACCES, ...), on Windows translated from the system's
// own code, so that callers decide alike on every system; its kind is the
// one errorKindOfErrno gives, its message the system's words.

// Creates path for writing only if no entry of that name exists (a taken
// name is never opened, so nobody else's file is ever truncated). A taken
// name fails with EEXIST.
[[nodiscard]] Result<FileHandle> createNewFile(const std::filesystem::path& path);

// Writes all of bytes, going on after a short write.
[[nodiscard]] Status writeToFile(FileHandle file, std::string_view bytes);

// Asks the system to begin writing the file's bytes to the disk, without
// waiting for it. A file system that gives a file its blocks only when it is
// renamed over another one (to keep the replaced file's contents safe) then
// has less to do inside the rename, which holds the folder against every
// other change. Nothing happens where the system has no such request.
void startWritingOut(FileHandle file);

// Closes the file (a network share may report a failed write only here).
[[nodiscard]] Status closeFile(FileHandle file);

// Puts the file `from` in the place of `to` in one step, replacing a file
// there: either `to` is the new file afterwards, or it is as it was (also
// when another program holds it open on Windows: the error then is EBUSY).
// Both name the same folder.
[[nodiscard]] Status renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Opens an existing file for reading only, named by its UTF-8 (on POSIX
// systems: raw) bytes. The open never waits (a FIFO without a writer cannot
// hang it) and takes nothing from other programs: on Windows they may go on
// reading, writing, renaming and deleting the file. On POSIX systems the file
// keeps its non-blocking mode, so a read that would block fails with EAGAIN
// instead of waiting.
[[nodiscard]] Result<FileHandle> openFileForReading(const std::string& path);

// Reads up to count bytes at offset into `into` with one call: the number
// read, 0 at the end. An interrupted read is asked again.
[[nodiscard]] Result<std::size_t> readFileAt(FileHandle file, char* into, std::size_t count, uint64_t offset);

// What the system knows of a file: its kind, size, modification and change
// times in nanoseconds since 1970, and the numbers that tell one file from
// another (inode and device; on Windows the file index and the volume's
// serial number).
struct FileFacts {
    bool regular = false;
    bool folder = false;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    int64_t inode = 0;
    int64_t device = 0;
};

// The facts of an open file.
[[nodiscard]] Result<FileFacts> lookAtOpenFile(FileHandle file);

// The facts of the file a path names, following a symbolic link.
[[nodiscard]] Result<FileFacts> lookAtFile(const std::string& path);

// The program's arguments after its name, as UTF-8 (on POSIX systems the
// bytes of argv as they came; on Windows the command line's UTF-16 text, so
// that names beyond the ANSI code page arrive whole).
[[nodiscard]] std::vector<std::string> programArguments(int argc, char** argv);

// Standard output and error pass their bytes unchanged (no "\n" made
// "\r\n" on Windows), and a Windows console shows them as UTF-8.
void useStandardStreamsAsBytes();

// The calendar parts of a moment in the computer's time zone, without the
// shared buffer of std::localtime (safe on any thread).
[[nodiscard]] std::tm localCalendarTime(std::time_t moment);

// The calendar parts of a moment in UTC, safe on any thread as well.
[[nodiscard]] std::tm universalCalendarTime(std::time_t moment);

// The seconds since 1970-01-01 UTC of calendar parts (fields in their
// ranges, tm_isdst -1) in the computer's time zone: std::mktime's answer,
// for any year on every system (Windows' std::mktime takes no moment before
// 1970 nor after the year 3000); nullopt when the system cannot say.
[[nodiscard]] std::optional<int64_t> secondsOfLocalCalendarTime(const std::tm& parts);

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
// hang-up (the terminal went away). On Windows the console's events: Ctrl+C
// and Ctrl+Break interrupt, closing the console window hangs up, logging off
// and shutting down terminate.
enum class StopSignal { None, Interrupt, Terminate, HangUp };

// From now on, the first interrupt, terminate or hang-up signal is only
// recorded (stopSignal() returns it) and the default action is put back, so
// that a second one ends the program at once. A closed pipe and an exceeded
// file size limit no longer end the program: the write that meets them fails
// with EPIPE or EFBIG and is handled as a failed write. On Windows, where the
// system ends the program a few seconds after the console is closed or the
// session ends, the run has those seconds to complete the file in hand.
void catchStopSignals();

// The first stop signal received since catchStopSignals, or None.
[[nodiscard]] StopSignal stopSignal();

}  // namespace wurlo
