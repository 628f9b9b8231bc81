#pragma once

// The questions wurlo-cli asks of the platform's console.

namespace wurlo::cli {

// True when stderr is a terminal (a person watching), false when it goes to
// a file or a pipe.
[[nodiscard]] bool stderrIsTerminal();

// The same for stdout.
[[nodiscard]] bool stdoutIsTerminal();

}  // namespace wurlo::cli
