#pragma once

// How a run of wurlo-cli ends early, in one place. A stop signal (Ctrl+C,
// kill, a terminal that went away) or an output that can no longer be
// written (a closed pipe, a full disk behind stdout) asks the run to stop:
// CliHost::StopRequested reports it to the core, which starts no new file
// and completes the files in hand (their reports renamed into place); the
// mode then says on stderr how far it came, and main exits with the status
// that tells why (exitCodeAfterRun).
//
// Exit status of a stopped run: 130 after an interrupt, 143 after terminate,
// 129 after hang-up, 141 when stdout was closed; a failed write to stdout
// for any other reason gives 1 with a message.

#include <cstdint>
#include <string>

#include "base/error.h"
#include "cli/cli_args.h"

namespace wurlo::cli {

// Catches the stop signals and routes std::cout through a buffer that
// notices a failed write. Called once, first thing in main.
void beginRunControl();

// True once the run is to stop: a stop signal came or stdout failed.
[[nodiscard]] bool runStopRequested();

// The first failed write to stdout, or ok.
[[nodiscard]] Status stdoutStatus();

// "wurlo-cli: stopped (interrupted) after 51 of 7200 files" with its line
// end, naming the reason; empty when the run was not stopped. `unit` is
// what was counted, in the singular.
[[nodiscard]] std::string stoppedLine(int64_t done, int64_t total, const std::string& unit = "file");

// Flushes stdout and gives the exit status for the run's own code: a stop
// signal or a closed stdout decides it; another failed write to stdout is
// said on stderr and makes it at least 1.
[[nodiscard]] int exitCodeAfterRun(ExitCode code);

}  // namespace wurlo::cli
