#pragma once

// What a model file holds beyond its parameters, as the rules see it: the
// computed mass, the density, the material, the unit system and whether a
// preview picture is stored. The typed reader and the index deliver them
// (rules/typed_facts.h, rules/index_facts.h); this is the one shape the
// rules are checked against.

#include <optional>
#include <string>

namespace wurlo::rules {

struct ModelFacts {
    std::optional<double> mass;           // volume times density; absent where nothing was computed
    std::optional<double> density;        // absent where nothing was computed
    bool defaultDensity = false;          // the density is the default 1.0 that nobody set
    std::optional<std::string> material;  // the assigned material's name
    std::optional<std::string> units;     // the principal unit system's name
    bool preview = false;                 // a preview picture is stored
    std::string previewSize;              // "256x256", where known
};

}  // namespace wurlo::rules
