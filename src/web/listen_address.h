#pragma once

// Where the web server listens: "ADDRESS:PORT", the address a numeric IPv4
// or a bracketed IPv6 address ("[::1]:8080") or a host name.

#include <string>

#include "base/error.h"

namespace wurlo::web {

struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = 8080;

    // Only the loopback addresses keep the page on this machine.
    [[nodiscard]] bool loopback() const;
    [[nodiscard]] std::string text() const;
};

// ErrorKind::Usage with an English message for anything else; port 0 asks
// the system for a free port.
[[nodiscard]] Result<ListenAddress> parseListenAddress(const std::string& text);

}  // namespace wurlo::web
