#include "index/model_versions.h"

#include <unordered_map>

#include "index/model_name.h"
#include "index/sqlite_db.h"
#include "text/path_text.h"

namespace wurlo::index {
namespace {

// Runs `st` to its end, handing each row to `row`.
template <class Row>
Status eachRow(Statement& st, Row&& row) {
    for (;;) {
        Result<bool> more = st.step();
        if (!more) return more.error();
        if (!*more) return {};
        row(st);
    }
}

}  // namespace

Result<std::vector<IndexedFile>> filesOfModel(VaultIndex& index, const std::string& model) {
    const std::string key = modelKey(model);
    if (key.empty()) return Error(ErrorKind::Refused, "no model name given");
    ReadSnapshot snapshot(index.db());
    Result<std::string> root = metaValue(index.db(), "root");
    if (!root) return root.error();

    Result<Statement> files = index.db().prepare(
        "SELECT f.id, f.path, COALESCE(s.finished_ns, 0), f.read_ok, f.complete FROM files f "
        "LEFT JOIN scans s ON s.id = f.scan_id WHERE f.model_key = ?1 ORDER BY f.path");
    if (!files) return files.error();
    files->bind(1, key);
    std::vector<IndexedFile> out;
    std::unordered_map<int64_t, std::size_t> byId;
    Status listed = eachRow(*files, [&](const Statement& st) {
        byId.emplace(st.columnInt(0), out.size());
        IndexedFile& f = out.emplace_back();
        f.path = fullPath(*root, st.columnText(1));
        f.scannedNs = st.columnInt(2);
        f.readOk = st.columnInt(3) != 0;
        f.complete = st.columnInt(4) != 0;
    });
    if (!listed) return listed.error();

    Result<Statement> params = index.db().prepare(
        "SELECT p.file_id, p.name, p.type, p.value FROM params p JOIN files f ON f.id = p.file_id "
        "WHERE f.model_key = ?1 ORDER BY p.file_id, p.position");
    if (!params) return params.error();
    params->bind(1, key);
    Status paramsRead = eachRow(*params, [&](const Statement& st) {
        out[byId.at(st.columnInt(0))].parameters.push_back(
            {st.columnText(1), st.columnText(2), st.columnText(3)});
    });
    if (!paramsRead) return paramsRead.error();

    Result<Statement> components = index.db().prepare(
        "SELECT c.file_id, c.name, c.kind, c.quantity FROM components c JOIN files f ON f.id = c.file_id "
        "WHERE f.model_key = ?1 ORDER BY c.file_id, c.position");
    if (!components) return components.error();
    components->bind(1, key);
    Status componentsRead = eachRow(*components, [&](const Statement& st) {
        out[byId.at(st.columnInt(0))].components.push_back(
            {st.columnText(1), st.columnText(2), st.columnInt(3)});
    });
    if (!componentsRead) return componentsRead.error();
    return out;
}

}  // namespace wurlo::index
