#include "finder/latest_versions.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "text/name_match.h"

namespace wurlo {
namespace {

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Versioned {
    std::string model;         // folder, then the case-folded name and type
    std::string_view version;  // the digits, leading zeros removed
};

// The model and version of a path like ".../x.prt.12", or nothing.
std::optional<Versioned> versionOf(const std::string& path) {
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !isSeparator(path[nameStart - 1])) --nameStart;

    std::size_t digits = path.size();
    while (digits > nameStart && isDigit(path[digits - 1])) --digits;
    if (digits == path.size() || digits < nameStart + 5 || path[digits - 1] != '.') return std::nullopt;
    // ".prt." or ".asm." just before the digits, with a model name before it.
    const std::size_t typeStart = digits - 5;
    const std::string type = foldAsciiCase(std::string_view(path).substr(typeStart, digits - typeStart));
    if ((type != ".prt." && type != ".asm.") || typeStart == nameStart) return std::nullopt;

    Versioned v;
    v.model.assign(path, 0, nameStart);
    // A zero byte cannot occur in a path, so it keeps folder and name apart.
    v.model += '\0';
    v.model += foldAsciiCase(std::string_view(path).substr(nameStart, digits - nameStart));
    std::string_view version(path);
    version = version.substr(digits);
    while (version.size() > 1 && version.front() == '0') version.remove_prefix(1);
    v.version = version;
    return v;
}

// Compares version numbers of any length by value.
int compareVersions(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<ModelVersion> modelVersionOf(const std::string& path) {
    const std::optional<Versioned> v = versionOf(path);
    if (!v) return std::nullopt;
    const std::size_t zero = v->model.find('\0');
    ModelVersion out;
    out.folder = v->model.substr(0, zero);
    out.model = v->model.substr(zero + 1);
    if (!out.model.empty() && out.model.back() == '.') out.model.pop_back();
    out.version = std::string(v->version);
    return out;
}

bool versionIsLower(std::string_view a, std::string_view b) {
    return compareVersions(a, b) < 0;
}

std::vector<std::string> latestVersionsOnly(const std::vector<std::string>& paths) {
    std::vector<std::optional<Versioned>> versions;
    versions.reserve(paths.size());
    std::unordered_map<std::string, std::string_view> highest;
    for (const std::string& path : paths) {
        versions.push_back(versionOf(path));
        if (!versions.back()) continue;
        const Versioned& v = *versions.back();
        auto [it, inserted] = highest.try_emplace(v.model, v.version);
        if (!inserted && compareVersions(v.version, it->second) > 0) it->second = v.version;
    }
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& v = versions[i];
        if (!v || compareVersions(v->version, highest.at(v->model)) == 0) kept.push_back(paths[i]);
    }
    return kept;
}

}  // namespace wurlo
