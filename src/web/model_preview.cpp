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
std::string previewKey(int64_t previewHash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(previewHash));
    return text;
}

std::optional<int64_t> previewHashOfKey(const std::string& key) {
    if (key.size() != 16) return std::nullopt;
    unsigned long long value = 0;
    const auto r = std::from_chars(key.data(), key.data() + key.size(), value, 16);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    return static_cast<int64_t>(value);
}

namespace {

std::string factsJsonWithPreview(const typed::TypedModel& m, const std::optional<int64_t>& preview) {
    return ",\"preview\":" + (preview ? "\"" + previewKey(*preview) + "\"" : std::string("null")) +
           ",\"mass\":" + typed::massJson(m) +
           ",\"material\":" + (m.material ? jsonText(m.material->name) : std::string("null")) +
           ",\"units\":" + (m.units.empty() ? std::string("null") : jsonText(m.units));
}

}  // namespace

std::string storedFactsJson(const index::StoredFacts& facts) {
    // In the typed model's shape, so that the JSON is the command line's.
    typed::TypedModel m;
    if (facts.mass) {
        typed::MassProperties& mp = m.mass.emplace();
        mp.volume = facts.mass->volume;
        mp.surfaceArea = facts.mass->surfaceArea;
        mp.density = facts.mass->density;
        mp.mass = facts.mass->mass;
        mp.centreOfGravity = facts.mass->centreOfGravity;
        mp.defaultDensity = facts.mass->defaultDensity;
    }
    if (facts.material) m.material = typed::Material{*facts.material, facts.materialDensity};
    if (facts.units) m.units = *facts.units;
    return factsJsonWithPreview(m, facts.previewHash);
}

std::string factsJson(const typed::TypedModel* model) {
    if (!model) return ",\"preview\":null,\"mass\":null,\"material\":null,\"units\":null";
    return factsJsonWithPreview(*model, std::nullopt);
}

std::string changesJson(const std::string& previousPath, int64_t previousId,
                        std::optional<int64_t> previousPreview, const std::string& path,
                        const typed::TypedModel* shown) {
    if (!shown) return noChangesJson();
    const Result<typed::TypedModel> older =
        typed::readTypedFile(toFsPath(previousPath), typed::ReadOptions{false, true});
    if (!older) return noChangesJson();
    std::string changes =
        compare::comparisonJson({previousPath, path}, compare::compareModels(*older, *shown));
    changes.pop_back();  // its line end
    return ",\"previous\":{\"id\":" + std::to_string(previousId) + ",\"path\":" + jsonText(previousPath) +
           ",\"preview\":" +
           (previousPreview ? "\"" + previewKey(*previousPreview) + "\"" : std::string("null")) +
           "},\"changes\":" + changes;
}

std::string noChangesJson() {
    return ",\"previous\":null,\"changes\":null";
}

}  // namespace wurlo::web
