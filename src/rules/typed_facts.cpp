#include "rules/typed_facts.h"

namespace wurlo::rules {

std::optional<ModelFacts> factsOfModel(const typed::TypedModel& model) {
    ModelFacts facts;
    if (model.mass) {
        facts.mass = model.mass->mass;
        facts.density = model.mass->density;
        facts.defaultDensity = model.mass->defaultDensity;
    }
    if (model.material) facts.material = model.material->name;
    if (!model.units.empty()) facts.units = model.units;
    if (model.thumbnail) {
        facts.preview = true;
        facts.previewSize =
            std::to_string(model.thumbnail->width) + "x" + std::to_string(model.thumbnail->height);
    }
    return facts;
}

}  // namespace wurlo::rules
