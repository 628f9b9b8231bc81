#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/system.h"

namespace wurlo {

int64_t currentProcessId() {
    return static_cast<int64_t>(::getpid());
}

bool processIsRunning(int64_t processId) {
    if (processId <= 0 || processId != static_cast<pid_t>(processId)) return false;
    // Signal 0 checks for the process without sending anything.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace wurlo
