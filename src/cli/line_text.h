#pragma once

// Text that goes into one line on stderr: a file name may hold a line break
// or other control characters, which would split the line or move the
// cursor. They are written as escapes (text/visible_text.h); every other
// byte, backslashes of Windows paths included, stays as it is.

#include <string>
#include <string_view>

namespace wurlo::cli {

[[nodiscard]] std::string lineText(std::string_view text);

}  // namespace wurlo::cli
