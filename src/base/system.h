#pragma once

// The few operating-system services the core needs that the standard
// library lacks. Their one implementation per system lives in a single file
// (system_posix.cpp on Linux), so nothing else in the core calls the system.

#include <cstdint>

namespace wurlo {

// The id of the running process.
[[nodiscard]] int64_t currentProcessId();

// False only when no process of that id exists; a process that exists but
// belongs to another user counts as running.
[[nodiscard]] bool processIsRunning(int64_t processId);

}  // namespace wurlo
