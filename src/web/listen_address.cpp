#include "web/listen_address.h"

#include <charconv>

namespace wurlo::web {

bool ListenAddress::loopback() const {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string ListenAddress::text() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

Result<ListenAddress> parseListenAddress(const std::string& text) {
    const Error bad(ErrorKind::Usage,
                    "--listen needs ADDRESS:PORT such as 127.0.0.1:8080, not \"" + text + "\"");
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return bad;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return bad;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return bad;  // an IPv6 address must be in brackets, or its port is not clear
    }
    for (const char c : host) {
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             c == '.' || c == '-' || c == ':';
        if (!allowed) return bad;
    }
    const std::string portText = text.substr(colon + 1);
    int port = -1;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || port < 0 ||
        port > 65535)
        return bad;
    return ListenAddress{host, port};
}

}  // namespace wurlo::web
