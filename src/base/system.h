#pragma once

// The few operating-system services the core needs that the standard
// library lacks. Their one implementation per system lives in a single file
// (system_posix.cpp on Linux), so nothing else in the core calls the system.

#include <cstdint>
#include <string>

namespace wurlo {

// The id of the running process.
[[nodiscard]] int64_t currentProcessId();

// The name of this computer, empty when it cannot be had.
[[nodiscard]] std::string computerName();

// False only when no process of that id exists; a process that exists but
// belongs to another user counts as running.
[[nodiscard]] bool processIsRunning(int64_t processId);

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
