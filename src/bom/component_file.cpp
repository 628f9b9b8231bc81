#include "bom/component_file.h"

#include <filesystem>
#include <system_error>

#include "text/cp1252.h"
#include "text/path_text.h"
#include "text/utf8.h"

namespace wurlo::bom {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPart = ".prt";
constexpr std::string_view kAssembly = ".asm";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "x.prt" -> {"x.prt", ""}, "x.prt.12" -> {"x.prt", "12"}, "x.prt.007" ->
// {"x.prt", "7"}; nullopt for every other name. `folded` is foldName's.
std::optional<std::pair<std::string, std::string>> modelFileKey(const std::string& folded) {
    std::string_view s = folded;
    std::string digits;
    const std::size_t dot = s.rfind('.');
    if (dot != std::string_view::npos && dot + 1 < s.size()) {
        const std::string_view tail = s.substr(dot + 1);
        bool allDigits = true;
        for (const char c : tail) allDigits = allDigits && isDigit(c);
        if (allDigits) {
            const std::size_t first = tail.find_first_not_of('0');
            digits = first == std::string_view::npos ? std::string() : std::string(tail.substr(first));
            s = s.substr(0, dot);
        }
    }
    if (s.size() <= kPart.size()) return std::nullopt;
    const std::string_view ext = s.substr(s.size() - kPart.size());
    if (ext != kPart && ext != kAssembly) return std::nullopt;
    return std::make_pair(std::string(s), digits);
}

// Versions as digit texts without leading zeros, so any length compares.
bool higherVersion(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    return a > b;
}

// A file beats a folder of a model file's name whatever the versions: the
// folder is not a version of the model. Among equals the result must not
// depend on the order of the folder listing.
bool better(const auto& a, const auto& b) {
    if (a.folder != b.folder) return !a.folder;
    if (a.digits != b.digits) return higherVersion(a.digits, b.digits);
    return a.entry < b.entry;
}

}  // namespace

std::string foldName(std::string_view name) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE without U+00D7 (the multiplication sign).
            const auto d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

ComponentName splitComponentName(std::string_view stored) {
    const std::size_t open = stored.find('<');
    if (open != std::string_view::npos && open > 0 && stored.size() > open + 2 && stored.back() == '>') {
        const std::string_view generic = stored.substr(open + 1, stored.size() - open - 2);
        if (generic.find_first_of("<>") == std::string_view::npos)
            return {std::string(stored.substr(0, open)), std::string(generic)};
    }
    return {std::string(stored), std::nullopt};
}

std::string folderOf(std::string_view file) {
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = file.size(); i > 0; --i) {
        if (isFolderSeparator(file[i - 1])) {
            cut = i - 1;
            break;
        }
    }
    if (cut == std::string_view::npos) return {};
    // "/x.asm" and "C:\x.asm": the root keeps its separator.
    if (cut == 0 || (cut == 2 && file[1] == ':')) return std::string(file.substr(0, cut + 1));
    return std::string(file.substr(0, cut));
}

std::string joinFolder(std::string_view folder, std::string_view entry) {
    if (folder.empty()) return std::string(entry);
    std::string out(folder);
    if (!endsInFolderSeparator(folder)) out += kNativeSeparator;
    out += entry;
    return out;
}

ComponentFileFinder::ComponentFileFinder(std::vector<std::string> searchFolders)
    : m_searchFolders(std::move(searchFolders)) {}

const ComponentFileFinder::FolderIndex& ComponentFileFinder::index(const std::string& folder) {
    const auto known = m_folders.find(folder);
    if (known != m_folders.end()) return known->second;
    FolderIndex& idx = m_folders[folder];
    std::error_code ec;
    // A folder that cannot be listed holds nothing the bill can use; the
    // components then say "not found".
    fs::directory_iterator it(toFsPath(folder.empty() ? std::string(".") : folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = fromFsPath(it->path().filename());
        // Names copied from old Windows shares are Windows-1252 bytes
        // ("geh\xE4use.prt.1"); the stored component names are UTF-8
        // ("GEH\xC3\x84USE"). A name that is not UTF-8 is compared as
        // Windows-1252, so both spellings are found.
        const auto key = modelFileKey(foldName(isValidUtf8(entry) ? entry : cp1252ToUtf8(entry)));
        if (!key) continue;
        std::error_code typeError;
        Candidate c{entry, key->second, it->is_directory(typeError)};
        auto [slot, inserted] = idx.try_emplace(key->first, c);
        if (!inserted && better(c, slot->second)) slot->second = std::move(c);
    }
    return idx;
}

std::optional<std::string> ComponentFileFinder::findIn(const std::string& folder, const std::string& key) {
    const FolderIndex& idx = index(folder);
    const auto hit = idx.find(key);
    if (hit == idx.end()) return std::nullopt;
    return joinFolder(folder, hit->second.entry);
}

std::optional<std::string> ComponentFileFinder::find(const std::string& holderFolder,
                                                     std::string_view baseName, typed::ComponentKind kind) {
    const std::string base = foldName(baseName);
    std::vector<std::string> keys;
    if (kind != typed::ComponentKind::Assembly) keys.push_back(base + std::string(kPart));
    if (kind != typed::ComponentKind::Part) keys.push_back(base + std::string(kAssembly));
    auto lookIn = [&](const std::string& folder) -> std::optional<std::string> {
        for (const std::string& key : keys) {
            if (auto file = findIn(folder, key)) return file;
        }
        return std::nullopt;
    };
    if (auto file = lookIn(holderFolder)) return file;
    for (const std::string& folder : m_searchFolders) {
        if (auto file = lookIn(folder)) return file;
    }
    return std::nullopt;
}

}  // namespace wurlo::bom
