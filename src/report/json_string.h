#pragma once

// JSON string literals for the command line's output: quotes, backslashes
// and control characters escaped, valid UTF-8 passed through, and every
// byte that is not part of valid UTF-8 (a Linux file name in another code
// page) replaced by U+FFFD, so each line stays valid JSON.

#include <string>
#include <string_view>

namespace wurlo {

[[nodiscard]] std::string jsonString(std::string_view text);

}  // namespace wurlo
