#include "web/model_preview.h"

#include <charconv>
#include <cstdio>

#include "compare/comparison_output.h"
#include "compare/model_comparison.h"
#include "text/path_text.h"
#include "typed/typed_output.h"
#include "typed/typed_reader.h"
#include "web/json_text.h"

namespace wurlo::web {
std::string previewKey(int64_t contentHash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(contentHash));
    return text;
}

std::optional<int64_t> contentHashOfKey(const std::string& key) {
    if (key.size() != 16) return std::nullopt;
    unsigned long long value = 0;
    const auto r = std::from_chars(key.data(), key.data() + key.size(), value, 16);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    return static_cast<int64_t>(value);
}

Result<std::optional<std::string>> previewOfFile(const std::string& path) {
    Result<typed::TypedModel> model = typed::readTypedFile(toFsPath(path), typed::ReadOptions{false, true});
    if (!model) return model.error();
    if (!model->thumbnail || model->thumbnail->jpeg.empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::move(model->thumbnail->jpeg));
}

std::string factsJson(const typed::TypedModel* model, int64_t contentHash) {
    if (!model) return ",\"preview\":null,\"mass\":null,\"material\":null,\"units\":null";
    const typed::TypedModel& m = *model;
    return ",\"preview\":" + (m.thumbnail ? "\"" + previewKey(contentHash) + "\"" : std::string("null")) +
           ",\"mass\":" + typed::massJson(m) +
           ",\"material\":" + (m.material ? jsonText(m.material->name) : std::string("null")) +
           ",\"units\":" + (m.units.empty() ? std::string("null") : jsonText(m.units));
}

std::string changesJson(const std::string& previousPath, int64_t previousId, int64_t previousHash,
                        const std::string& path, const typed::TypedModel* shown) {
    if (!shown) return noChangesJson();
    const Result<typed::TypedModel> older =
        typed::readTypedFile(toFsPath(previousPath), typed::ReadOptions{false, true});
    if (!older) return noChangesJson();
    std::string changes =
        compare::comparisonJson({previousPath, path}, compare::compareModels(*older, *shown));
    changes.pop_back();  // its line end
    return ",\"previous\":{\"id\":" + std::to_string(previousId) + ",\"path\":" + jsonText(previousPath) +
           ",\"preview\":" +
           (older->thumbnail ? "\"" + previewKey(previousHash) + "\"" : std::string("null")) +
           "},\"changes\":" + changes;
}

std::string noChangesJson() {
    return ",\"previous\":null,\"changes\":null";
}

}  // namespace wurlo::web
