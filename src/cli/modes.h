#pragma once

// The ways wurlo-cli runs, one function each, chosen by main from the
// parsed arguments. Each writes results to stdout, problems to stderr.

#include "cli/cli_args.h"

namespace wurlo::cli {

ExitCode runModelFiles(const CliArgs& args);  // MODELFILE...
ExitCode runBatch(const CliArgs& args);       // --batch DIR
ExitCode runTyped(const CliArgs& args);       // --typed (files, --batch or --survey)
ExitCode runIndex(const CliArgs& args);       // --index DB ..., --merge OUT SHARD...
ExitCode runBom(const CliArgs& args);         // --bom ASSEMBLY
ExitCode runCompare(const CliArgs& args);     // --compare OLD NEW
ExitCode runHistory(const CliArgs& args);     // --history MODEL
ExitCode runCheck(const CliArgs& args);       // --check RULES
ExitCode runThumbnails(const CliArgs& args);  // --thumbnail DIR (files or --batch)
ExitCode runServe(const CliArgs& args);       // --serve DB

}  // namespace wurlo::cli
