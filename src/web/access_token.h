#pragma once

// The optional shared secret of a team's server (--token-file): every
// request must carry it, as "Authorization: Bearer TOKEN" or as the cookie
// that the page's address with "?token=TOKEN" sets once.

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace wurlo::web {

inline constexpr std::string_view kTokenCookie = "wurlo_token";

// The first line of the file without surrounding blanks; at least 16
// characters of printable ASCII, so that it fits a header and a cookie as
// it is and cannot be guessed in a few tries.
[[nodiscard]] Result<std::string> readAccessToken(const std::string& file);

// Compares in time that does not depend on where the texts differ.
[[nodiscard]] bool sameToken(std::string_view given, std::string_view token);

// The token an "Authorization" header or a "Cookie" header carries, when any.
[[nodiscard]] std::optional<std::string> bearerToken(std::string_view authorization);
[[nodiscard]] std::optional<std::string> cookieToken(std::string_view cookieHeader);

}  // namespace wurlo::web
