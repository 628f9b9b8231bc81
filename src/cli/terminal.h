#pragma once

// The one question wurlo-cli asks of the platform's console.

namespace wurlo::cli {

// True when stderr is a terminal (a person watching), false when it goes to
// a file or a pipe.
[[nodiscard]] bool stderrIsTerminal();

}  // namespace wurlo::cli
