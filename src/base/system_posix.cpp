#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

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

}  // namespace wurlo

namespace wurlo {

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
