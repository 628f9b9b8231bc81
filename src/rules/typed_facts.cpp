#include "rules/typed_facts.h"

namespace wurlo::rules {

std::optional<ModelFacts> factsOfModel(const typed::TypedModel& /*model*/) {
    return std::nullopt;
}

}  // namespace wurlo::rules
