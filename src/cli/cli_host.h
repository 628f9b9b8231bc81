#pragma once

// The front end of wurlo-cli: no window to update, and a message box is a
// line on stderr that is answered with its first button.

#include "form/form_host.h"

namespace wurlo::cli {

class CliHost : public FormHost {
public:
    MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons) override;
    // A stop signal or a failed stdout (cli/run_control.h).
    bool StopRequested() override;
};

}  // namespace wurlo::cli
