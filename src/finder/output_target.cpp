#include "finder/output_target.h"

#include <filesystem>
#include <system_error>

#include "text/name_match.h"
#include "text/path_text.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

[[nodiscard]] std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

[[nodiscard]] bool endsWithModelType(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string tail = foldAsciiCase(name.substr(name.size() - 4));
    return tail == ".prt" || tail == ".asm";
}

// The same file: the same inode when both exist, else the same absolute
// path once "." and ".." are resolved.
[[nodiscard]] bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
    const fs::path left = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path right = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return left == right;
}

[[nodiscard]] bool isBelow(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path inner = fs::weakly_canonical(fs::absolute(file, ec), ec);
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    auto it = inner.begin();
    for (const fs::path& part : outer) {
        if (part.empty()) continue;  // the empty last part of "dir/"
        if (it == inner.end() || *it != part) return false;
        ++it;
    }
    return true;
}

}  // namespace

bool hasModelFileName(std::string_view path) {
    std::string_view name = fileNameOf(path);
    if (endsWithModelType(name)) return true;
    std::size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
           name[name.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || digits == name.size() || name[name.size() - 1 - digits] != '.') return false;
    return endsWithModelType(name.substr(0, name.size() - 1 - digits));
}

Status checkOutputTarget(const std::string& target, const std::vector<std::string>& modelFiles,
                         const std::optional<std::string>& batchFolder) {
    const std::string quoted = "\"" + target + "\"";
    if (hasModelFileName(target))
        return Error(ErrorKind::Refused, quoted + " has the name of a model file; choose another name");
    const fs::path targetPath = toFsPath(target);
    for (const std::string& file : modelFiles) {
        if (sameFile(targetPath, toFsPath(file)))
            return Error(ErrorKind::Refused, quoted + " is an input of this run");
    }
    if (batchFolder) {
        const std::string_view name = fileNameOf(target);
        const bool collected = wildcardMatch("*.prt.*", name) || wildcardMatch("*.asm.*", name);
        if (collected && isBelow(targetPath, toFsPath(*batchFolder)))
            return Error(ErrorKind::Refused, quoted + " would be read as a model file by this run");
    }
    return {};
}

}  // namespace wurlo
