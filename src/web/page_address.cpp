#include "web/page_address.h"

namespace wurlo::web {

std::optional<std::string> searchPageAddress(const std::string& server, const std::string& query) {
    std::string base = server;
    while (!base.empty() && (base.back() == ' ' || base.back() == '/')) base.pop_back();
    while (!base.empty() && base.front() == ' ') base.erase(base.begin());
    const bool web = base.rfind("http://", 0) == 0 || base.rfind("https://", 0) == 0;
    if (!web || base.size() <= 8 || base.find_first_of("?# \t\r\n") != std::string::npos) return std::nullopt;
    std::string out = base + "/?q=";
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : query) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                           byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace wurlo::web
