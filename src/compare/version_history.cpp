#include "compare/version_history.h"

#include <algorithm>
#include <optional>

#include "finder/latest_versions.h"
#include "text/name_match.h"

namespace wurlo::compare {
namespace {

// What a model argument asks for: a name, and a type or any type.
struct WantedModel {
    std::string name;  // folded, without type and version
    std::string type;  // "prt", "asm", or empty for both
};

WantedModel wantedModel(const std::string& model) {
    std::string text = model;
    const std::size_t separator = text.find_last_of("/\\");
    if (separator != std::string::npos) text.erase(0, separator + 1);
    if (const std::optional<ModelVersion> v = modelVersionOf(text)) text = v->model;
    text = foldAsciiCase(text);
    for (const char* type : {"prt", "asm"}) {
        const std::string suffix = std::string(".") + type;
        if (text.size() > suffix.size() &&
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
            return {text.substr(0, text.size() - suffix.size()), type};
    }
    return {text, {}};
}

bool matches(const WantedModel& wanted, const std::string& model) {
    const std::size_t dot = model.rfind('.');
    if (dot == std::string::npos) return false;
    return model.compare(0, dot, wanted.name) == 0 && dot == wanted.name.size() &&
           (wanted.type.empty() || model.compare(dot + 1, std::string::npos, wanted.type) == 0);
}

}  // namespace

std::vector<VersionSeries> versionSeries(const std::vector<std::string>& paths, const std::string& model) {
    const WantedModel wanted = wantedModel(model);
    std::vector<VersionSeries> series;
    std::vector<std::vector<std::pair<std::string, std::string>>> versions;  // per series: version, path
    for (const std::string& path : paths) {
        const std::optional<ModelVersion> v = modelVersionOf(path);
        if (!v || !matches(wanted, v->model)) continue;
        auto it = std::find_if(series.begin(), series.end(), [&](const VersionSeries& s) {
            return s.folder == v->folder && s.model == v->model;
        });
        if (it == series.end()) {
            series.push_back({v->folder, v->model, {}});
            versions.emplace_back();
            it = series.end() - 1;
        }
        versions[static_cast<std::size_t>(it - series.begin())].emplace_back(v->version, path);
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
        std::stable_sort(versions[i].begin(), versions[i].end(),
                         [](const auto& a, const auto& b) { return versionIsLower(a.first, b.first); });
        for (auto& [version, path] : versions[i]) series[i].files.push_back(std::move(path));
    }
    return series;
}

History historyFromReads(const VersionSeries& series, const std::vector<VersionRead>& reads) {
    History history;
    history.series = series;
    const ModelSnapshot* previous = nullptr;
    for (std::size_t i = 0; i < series.files.size() && i < reads.size(); ++i) {
        HistoryStep step;
        step.file = series.files[i];
        if (const std::optional<ModelVersion> v = modelVersionOf(step.file)) step.version = v->version;
        step.scannedNs = reads[i].scannedNs;
        step.read = reads[i].read;
        step.readError = reads[i].error;
        if (step.read) {
            step.first = previous == nullptr;
            if (previous) step.changes = compareSnapshots(*previous, reads[i].snapshot);
            previous = &reads[i].snapshot;
        }
        history.steps.push_back(std::move(step));
    }
    return history;
}

}  // namespace wurlo::compare
