#include "index/model_name.h"

#include <algorithm>

#include "text/name_match.h"
#include "text/path_text.h"

namespace wurlo::index {
namespace {

std::string_view lastPart(std::string_view path) {
    const auto it = std::find_if(path.rbegin(), path.rend(), isFolderSeparator);
    return path.substr(static_cast<std::size_t>(path.rend() - it));
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where ".prt"/".asm" begins when the name ends in it, optionally followed
// by ".N"; npos otherwise.
std::size_t modelSuffixStart(std::string_view name) {
    const std::string folded = foldAsciiCase(name);
    std::string_view rest = folded;
    const std::size_t lastDot = rest.rfind('.');
    if (lastDot != std::string_view::npos && allDigits(rest.substr(lastDot + 1)))
        rest = rest.substr(0, lastDot);
    if (rest.size() >= 4) {
        const std::string_view ending = rest.substr(rest.size() - 4);
        if (ending == ".prt" || ending == ".asm") return rest.size() - 4;
    }
    return std::string_view::npos;
}

}  // namespace

std::string modelKey(std::string_view nameOrPath) {
    const std::string_view name = lastPart(nameOrPath);
    const std::size_t start = modelSuffixStart(name);
    return foldAsciiCase(start == std::string_view::npos ? name : name.substr(0, start));
}

}  // namespace wurlo::index
