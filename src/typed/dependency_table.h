#pragma once

// The dependency table of a model file ("#DEPDB_DATA"): the models it
// depends on (`model_db`: kind, name and, for a family-table instance, the
// generic's name) and what depends on them (`dep_db`: a model's index, the
// kind of dependency and the id of the object that holds it). A placed
// component is a dependency of kind 2 held by a feature (object type 3)
// whose id is the component's id in the member list and the feature list.
//
// The table lists every component that was ever placed and not yet
// removed from the table: active members, suppressed or excluded ones, and
// deleted components that other features still refer to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo::typed {

struct DependencyModel {
    ComponentKind kind = ComponentKind::Unknown;
    std::string name;     // UTF-8
    std::string generic;  // the generic of a family-table instance, else empty
};

struct Placement {
    std::size_t model = 0;         // index into DependencyTable::models
    std::int64_t componentId = 0;  // the id of the feature that places it
};

struct DependencyTable {
    std::vector<DependencyModel> models;
    std::vector<Placement> placements;  // in table order
};

// The table, or nullopt when the file has none or it cannot be read whole.
[[nodiscard]] std::optional<DependencyTable> readDependencyTable(std::string_view data);

// "NAME<GENERIC>" for a family-table instance, else the name: the form the
// component features store.
[[nodiscard]] std::string componentName(const DependencyModel& model);

}  // namespace wurlo::typed
