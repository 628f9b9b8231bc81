#include "web/model_answer.h"

#include "index/index_query.h"
#include "index/model_facts.h"
#include "index/model_name.h"
#include "index/stored_facts.h"
#include "text/path_text.h"
#include "typed/typed_reader.h"
#include "web/json_text.h"
#include "web/model_preview.h"

namespace wurlo::web {
namespace {

std::string kindLabel(const std::string& kind) {
    if (kind == "part") return "Teil";
    if (kind == "assembly") return "Baugruppe";
    return "unbekannt";
}

std::string fileJson(const index::IndexedModelFile& f) {
    return "{\"id\":" + std::to_string(f.id) + ",\"path\":" + jsonText(f.path) +
           ",\"fullPath\":" + jsonText(f.fullPath) + ",\"kind\":" + jsonText(kindLabel(f.kind)) +
           ",\"version\":" + (f.version ? std::to_string(*f.version) : "null") +
           ",\"size\":" + std::to_string(f.size) + ",\"modified\":" + jsonText(index::utcText(f.modifiedNs)) +
           ",\"readOk\":" + (f.readOk ? "true" : "false") +
           ",\"complete\":" + (f.complete ? "true" : "false") + ",\"problem\":" + jsonText(f.problem) + "}";
}

// The folder part of an index path ("a/b/x.prt.1" -> "a/b").
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The model's name as its file spells it: the file name before its first dot.
std::string nameOfFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

}  // namespace

Result<std::string> modelJson(index::VaultIndex& index, const std::string& name,
                              std::optional<int64_t> fileId) {
    const std::string key = index::modelKey(name);
    index::ReadSnapshot snapshot(index.db());
    Result<std::vector<index::IndexedModelFile>> files = index::listModelFiles(index, key);
    if (!files) return files.error();
    std::size_t shown = files->size();
    if (!fileId) {
        shown = index::newestFile(*files).value_or(files->size());
    } else {
        for (std::size_t i = 0; i < files->size(); ++i)
            if ((*files)[i].id == *fileId) shown = i;
    }
    if (shown == files->size())
        return Error(ErrorKind::NotFound, fileId ? "Diese Datei gehört nicht zum Modell „" + name + "“."
                                                 : "Das Modell „" + name + "“ ist nicht im Index.");
    const index::IndexedModelFile& file = (*files)[shown];
    Result<std::vector<index::ModelParameter>> parameters = index::parametersOfFile(index, file.id);
    if (!parameters) return parameters.error();
    Result<std::vector<index::ModelComponent>> components = index::componentsOfFile(index, file.id);
    if (!components) return components.error();

    std::string out = "{\"key\":" + jsonText(key) + ",\"name\":" + jsonText(nameOfFile(file.path)) +
                      ",\"kind\":" + jsonText(kindLabel(file.kind)) + ",\"file\":" + fileJson(file) +
                      ",\"versions\":[";
    for (std::size_t i = 0; i < files->size(); ++i) out += (i ? "," : "") + fileJson((*files)[i]);
    out += "],\"parameters\":[";
    for (std::size_t i = 0; i < parameters->size(); ++i) {
        const index::ModelParameter& p = (*parameters)[i];
        out += std::string(i ? "," : "") + "{\"name\":" + jsonText(p.name) + ",\"type\":" + jsonText(p.type) +
               ",\"value\":" + jsonText(p.value) + "}";
    }
    out += "],\"components\":[";
    for (std::size_t i = 0; i < components->size(); ++i) {
        const index::ModelComponent& c = (*components)[i];
        out += std::string(i ? "," : "") + "{\"name\":" + jsonText(c.name) + ",\"key\":" + jsonText(c.key) +
               ",\"kind\":" + jsonText(kindLabel(c.kind)) + ",\"quantity\":" + std::to_string(c.quantity) +
               "}";
    }
    // The version before this one: the file listed after it in its folder
    // (each folder's versions are listed newest first).
    const index::IndexedModelFile* previous = nullptr;
    if (shown + 1 < files->size()) {
        const index::IndexedModelFile& candidate = (*files)[shown + 1];
        if (folderOf(candidate.path) == folderOf(file.path) && candidate.kind == file.kind)
            previous = &candidate;
    }
    // The facts from the index; the files are read only for the changes
    // against the version before (an entry stored before the index kept
    // the facts is read for them too).
    Result<index::StoredFacts> facts = index::factsOfFile(index, file.id);
    if (!facts) return facts.error();
    std::optional<Result<typed::TypedModel>> read;
    if (previous != nullptr || !facts->read)
        read.emplace(
            typed::readTypedFile(toFsPath(file.fullPath), typed::ReadOptions{false, previous != nullptr}));
    const typed::TypedModel* model = read && *read ? &**read : nullptr;
    out += "]" + (facts->read ? storedFactsJson(*facts) : factsJson(model));
    if (previous != nullptr) {
        Result<index::StoredFacts> before = index::factsOfFile(index, previous->id);
        if (!before) return before.error();
        out += changesJson(previous->fullPath, previous->id, before->previewHash, file.fullPath, model);
    } else {
        out += noChangesJson();
    }
    out += "}";
    return out;
}

Result<std::string> statusJson(index::VaultIndex& index) {
    index::ReadSnapshot snapshot(index.db());
    Result<std::string> root = index::metaValue(index.db(), "root");
    if (!root) return root.error();
    Result<int64_t> count = index::fileCount(index);
    if (!count) return count.error();
    Result<std::optional<index::ScanFigures>> scan = index::lastScan(index);
    if (!scan) return scan.error();
    std::string out =
        "{\"root\":" + jsonText(*root) + ",\"files\":" + std::to_string(*count) + ",\"lastScan\":";
    if (!*scan) return out + "null}";
    const index::ScanFigures& s = **scan;
    out += "{\"started\":" + jsonText(index::utcText(s.startedNs)) +
           ",\"finished\":" + (s.finishedNs ? jsonText(index::utcText(*s.finishedNs)) : "null") +
           ",\"found\":" + std::to_string(s.found) + ",\"read\":" + std::to_string(s.read) +
           ",\"unchanged\":" + std::to_string(s.unchanged) + ",\"removed\":" + std::to_string(s.removed) +
           "}}";
    return out;
}

}  // namespace wurlo::web
