#include "cli/cli_host.h"

#include <iostream>

#include "cli/line_text.h"
#include "cli/run_control.h"

namespace wurlo::cli {

MsgBoxResult CliHost::MsgBox(const std::string& text, MsgBoxButtons buttons) {
    std::cerr << "wurlo-cli: " << lineText(text) << '\n';
    return buttons == MsgBoxButtons::YesNo ? MsgBoxResult::Yes : MsgBoxResult::OK;
}

bool CliHost::StopRequested() {
    return runStopRequested();
}

}  // namespace wurlo::cli
