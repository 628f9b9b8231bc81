#include "rules/index_facts.h"

namespace wurlo::rules {

std::string indexFactColumns() {
    return {};
}

std::optional<ModelFacts> indexFactsOfRow(const index::Statement& /*row*/, int /*first*/) {
    return std::nullopt;
}

}  // namespace wurlo::rules
