// Placeholder until this way of running is written.
#include <iostream>

#include "cli/modes.h"

namespace wurlo::cli {

ExitCode runBatch(const CliArgs&) {
    std::cerr << "wurlo-cli: not available yet\n";
    return ExitCode::Failure;
}

}  // namespace wurlo::cli
