#include "index/model_facts.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

#include "text/path_text.h"

namespace wurlo::index {
namespace {

// "x/welle.prt.12" -> 12; nullopt when the name does not end in digits.
std::optional<int64_t> versionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 == path.size()) return std::nullopt;
    int64_t n = 0;
    const char* end = path.data() + path.size();
    const auto [ptr, ec] = std::from_chars(path.data() + dot + 1, end, n);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

Result<std::vector<IndexedModelFile>> listModelFiles(VaultIndex& index, const std::string& key) {
    Result<std::string> root = metaValue(index.db(), "root");
    if (!root) return root.error();
    Result<Statement> st = index.db().prepare(
        "SELECT id, path, kind, size, mtime_ns, read_ns, read_ok, complete, problem, hash FROM files "
        "WHERE model_key = ?1 ORDER BY path");
    if (!st) return st.error();
    st->bind(1, key);
    std::vector<IndexedModelFile> files;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        IndexedModelFile f;
        f.id = st->columnInt(0);
        f.path = st->columnText(1);
        f.fullPath = fullPath(*root, f.path);
        f.kind = st->columnText(2);
        f.version = versionOf(f.path);
        f.size = st->columnInt(3);
        f.modifiedNs = st->columnInt(4);
        f.readNs = st->columnInt(5);
        f.readOk = st->columnInt(6) != 0;
        f.complete = st->columnInt(7) != 0;
        f.problem = st->columnText(8);
        f.hash = st->columnInt(9);
        files.push_back(std::move(f));
    }
    std::stable_sort(files.begin(), files.end(), [](const IndexedModelFile& a, const IndexedModelFile& b) {
        const std::string fa = folderPart(a.path);
        const std::string fb = folderPart(b.path);
        if (fa != fb) return fa < fb;
        return a.version.value_or(-1) > b.version.value_or(-1);
    });
    return files;
}

std::optional<std::size_t> newestFile(const std::vector<IndexedModelFile>& files) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!best) {
            best = i;
            continue;
        }
        const IndexedModelFile& b = files[*best];
        const IndexedModelFile& f = files[i];
        if (std::make_tuple(f.version.value_or(-1), b.path) > std::make_tuple(b.version.value_or(-1), f.path))
            best = i;
    }
    return best;
}

Result<std::vector<ModelParameter>> parametersOfFile(VaultIndex& index, int64_t fileId) {
    Result<Statement> st =
        index.db().prepare("SELECT name, type, value FROM params WHERE file_id = ?1 ORDER BY position");
    if (!st) return st.error();
    st->bind(1, fileId);
    std::vector<ModelParameter> out;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        out.push_back({st->columnText(0), st->columnText(1), st->columnText(2)});
    }
    return out;
}

Result<std::vector<ModelComponent>> componentsOfFile(VaultIndex& index, int64_t fileId) {
    Result<Statement> st = index.db().prepare(
        "SELECT name, name_key, kind, quantity FROM components WHERE file_id = ?1 ORDER BY position");
    if (!st) return st.error();
    st->bind(1, fileId);
    std::vector<ModelComponent> out;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        out.push_back({st->columnText(0), st->columnText(1), st->columnText(2), st->columnInt(3)});
    }
    return out;
}

Result<std::vector<std::string>> indexedFolders(VaultIndex& index) {
    Result<std::string> root = metaValue(index.db(), "root");
    if (!root) return root.error();
    Result<Statement> st = index.db().prepare("SELECT path FROM files ORDER BY path");
    if (!st) return st.error();
    std::set<std::string> folders;
    for (;;) {
        Result<bool> more = st->step();
        if (!more) return more.error();
        if (!*more) break;
        folders.insert(folderPart(std::string(st->columnView(0))));
    }
    std::vector<std::string> out;
    out.reserve(folders.size());
    for (const std::string& f : folders) out.push_back(f.empty() ? *root : fullPath(*root, f));
    return out;
}

Result<std::optional<ScanFigures>> lastScan(VaultIndex& index) {
    Result<Statement> st = index.db().prepare(
        "SELECT started_ns, finished_ns, found, read, unchanged, removed FROM scans ORDER BY id DESC LIMIT "
        "1");
    if (!st) return st.error();
    Result<bool> row = st->step();
    if (!row) return row.error();
    if (!*row) return std::optional<ScanFigures>();
    ScanFigures s;
    s.startedNs = st->columnInt(0);
    if (!st->columnIsNull(1)) s.finishedNs = st->columnInt(1);
    s.found = st->columnInt(2);
    s.read = st->columnInt(3);
    s.unchanged = st->columnInt(4);
    s.removed = st->columnInt(5);
    return std::optional<ScanFigures>(s);
}

Result<int64_t> fileCount(VaultIndex& index) {
    return firstNumber(index.db(), "SELECT count(*) FROM files");
}

}  // namespace wurlo::index
