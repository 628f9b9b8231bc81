#include "web/access_token.h"

#include <fstream>

#include "text/path_text.h"

namespace wurlo::web {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

Result<std::string> readAccessToken(const std::string& file) {
    std::ifstream in(toFsPath(file), std::ios::binary);
    if (!in) return Error(ErrorKind::NotFound, "cannot read the token file \"" + file + "\"");
    std::string line;
    std::getline(in, line);
    const std::string token(trimmed(line));
    if (token.size() < 16 || token.size() > 1024)
        return Error(ErrorKind::Refused,
                     "the token in \"" + file + "\" must be 16 to 1024 characters on the first line");
    for (const char c : token) {
        if (c <= ' ' || c > '~' || c == ';' || c == ',' || c == '"' || c == '\\')
            return Error(ErrorKind::Refused,
                         "the token in \"" + file +
                             "\" may hold letters, digits and punctuation other than ;,\"\\ only");
    }
    return token;
}

bool sameToken(std::string_view given, std::string_view token) {
    unsigned char differ = given.size() == token.size() ? 0 : 1;
    for (std::size_t i = 0; i < token.size(); ++i)
        differ |= static_cast<unsigned char>(token[i] ^ (i < given.size() ? given[i] : 0));
    return differ == 0;
}

std::optional<std::string> bearerToken(std::string_view authorization) {
    constexpr std::string_view kScheme = "Bearer ";
    if (authorization.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    return std::string(trimmed(authorization.substr(kScheme.size())));
}

std::optional<std::string> cookieToken(std::string_view cookies) {
    while (!cookies.empty()) {
        const std::size_t end = cookies.find(';');
        const std::string_view pair = trimmed(cookies.substr(0, end));
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == kTokenCookie)
            return std::string(pair.substr(eq + 1));
        if (end == std::string_view::npos) break;
        cookies.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace wurlo::web
