#pragma once

// The address of the web page's answer to a search, for a program that
// opens it in a browser (the window's "Im Browser öffnen"): the server's
// address as the user configured it, then "/?q=" and the search text
// percent-encoded.

#include <optional>
#include <string>

namespace wurlo::web {

// The settings key under [Optionen] that holds the server's address.
inline constexpr const char* kWebAddressOption = "Webadresse";

// nullopt when `server` is no http:// or https:// address.
[[nodiscard]] std::optional<std::string> searchPageAddress(const std::string& server,
                                                           const std::string& query);

}  // namespace wurlo::web
